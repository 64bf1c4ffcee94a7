/*
 * Turns typed text into a ranked list of places. searchPlaces normalises the text once, then
 * offers candidates from five sources (named places, car streets, house numbers, stops and
 * off-street car parks) to one step that grades them with matchName and drops those that do not
 * match. The rest are sorted by grade, distance step, name and id, and near-duplicates are removed
 * while the list fills. The grades are compared by their order in NameMatch, so moving a value
 * there changes both the ranking and the house number test.
 */
#include "PlaceSearch.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace orvel::backend {

namespace {

// Hits are ordered by distance in steps of this many metres: nearer steps first, and inside one
// step by name, so a search position moved a little keeps the list as it was.
constexpr double kDistanceStep = 500;
// A second hit of the same name this close to one listed is the same place told twice.
constexpr double kSamePlaceMetres = 100;

// Bytes from 0x80 up count as letters, so the inside of a UTF-8 word is not taken for a word
// boundary. The cast matters where char is signed, as such bytes would be negative there.
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed.
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    return words;
}

std::string idText(const char* pattern, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

} // namespace

std::string normalisedSearchText(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
            // A separator is only remembered here and written before the next kept character, so
            // none is left at either end: " 12,  Cobham " becomes "12 cobham".
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

NameMatch matchName(const std::string& name, const std::string& text, const std::string& address) {
    const std::string n = normalisedSearchText(name), q = normalisedSearchText(text);
    if (q.empty())
        return NameMatch::None;
    if (n == q)
        return NameMatch::Exact;
    if (n.rfind(q, 0) == 0)
        return NameMatch::Prefix;
    bool inside = false;
    // A match at position 0 has already returned as Prefix, so at is at least 1 and n[at - 1]
    // exists.
    for (size_t at = n.find(q); at != std::string::npos; at = n.find(q, at + 1)) {
        if (!isAlnum(n[at - 1]))
            return NameMatch::WordPrefix;
        inside = true;
    }
    if (inside)
        return NameMatch::Substring;
    // Every word at the start of a word of the name or the address: "12" is not in "112".
    const std::string all = " " + n + " " + normalisedSearchText(address);
    // The leading space in all gives each match a character before it, since a word holds no space
    // itself.
    for (const std::string& word : wordsOf(q)) {
        bool found = false;
        for (size_t at = all.find(word); at != std::string::npos && !found; at = all.find(word, at + 1))
            found = !isAlnum(all[at - 1]);
        if (!found)
            return NameMatch::None;
    }
    return NameMatch::AllWords;
}

std::vector<Place> searchPlaces(const Region& r, const std::string& text, std::optional<LatLng> near,
                                std::size_t limit) {
    const std::string q = normalisedSearchText(text);
    // Without this, a text such as "-" would match each name that contains it.
    if (std::none_of(q.begin(), q.end(), isAlnum))
        return {};
    struct Hit {
        NameMatch match;
        long step;
        std::string sortName;
        Place place;
    };
    std::vector<Hit> hits;
    auto consider = [&](Place p) {
        const NameMatch m = matchName(p.name, q, p.address);
        if (m == NameMatch::None)
            return;
        // Without a position every hit is in step 0, and the name decides within a grade. With
        // one, a place 1200 m away is in step 2.
        const double d = near ? distanceMeters(*near, p.pos) : 0.0;
        hits.push_back({m, static_cast<long>(d / kDistanceStep), normalisedSearchText(p.name), std::move(p)});
    };
    auto areaOf = [&](LatLng p) { return r.suburbAt(p) + " " + r.state + " " + r.postcode; };

    for (const Place& p : r.places)
        consider(p);
    // The streets the map labels: those open to cars.
    for (size_t i = 0; i < r.streets.size(); ++i)
        if (r.courses[i].car) {
            const LatLng middle = r.streetMiddle(static_cast<int>(i));
            consider({idText("ST%04d", static_cast<int>(i)), r.streets[i].name, areaOf(middle), "location",
                      middle});
        }
    // "12 Cobham Street": a number, then some of a street's name.
    size_t digits = 0;
    while (digits < q.size() && q[digits] >= '0' && q[digits] <= '9')
        ++digits;
    // At most five digits keeps std::stoi within the range of int, and something must follow the
    // space. "12 cobham street" gives number 12 and street "cobham street".
    if (digits > 0 && digits <= 5 && digits + 1 < q.size() && q[digits] == ' ') {
        const int number = std::stoi(q.substr(0, digits));
        const std::string street = q.substr(digits + 1);
        for (size_t i = 0; i < r.streets.size(); ++i) {
            // Leaves out AllWords and None, so the typed street must appear in the name in one
            // piece.
            if (!r.courses[i].car || matchName(r.streets[i].name, street) > NameMatch::Substring)
                continue;
            if (const auto at = r.housePosition(static_cast<int>(i), number))
                consider({idText("ST%04d", static_cast<int>(i)) + idText("-%d", number),
                          std::to_string(number) + " " + r.streets[i].name, areaOf(*at), "location", *at});
        }
    }
    // Stops by their names; a station is found as its place ("Central Station").
    for (const Stop& s : r.stops)
        if (s.type != "train_station" && s.type != "tarni_station")
            consider({"STOP-" + s.id, s.name, s.address, "location", s.pos});
    for (const Parking& p : r.parking)
        if (p.offStreet)
            consider({"PARK-" + p.id, p.name, p.address + ", " + p.suburb, "location", p.pos});

    // The id settles what is still equal, so the order does not depend on which source was read
    // first.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tie(a.match, a.step, a.sortName, a.place.id) <
               std::tie(b.match, b.step, b.sortName, b.place.id);
    });
    std::vector<Place> found;
    for (Hit& h : hits) {
        if (found.size() >= limit)
            break;
        // Only places already kept are compared, so the better ranked of two near-duplicates
        // stays, and duplicates do not use up the limit.
        const bool told = std::any_of(found.begin(), found.end(), [&](const Place& f) {
            return normalisedSearchText(f.name) == h.sortName &&
                   distanceMeters(f.pos, h.place.pos) < kSamePlaceMetres;
        });
        if (!told)
            found.push_back(std::move(h.place));
    }
    return found;
}

} // namespace orvel::backend
