#pragma once
// The places search of a region: what a traveller types, matched against every named place, the
// streets the map labels, house numbers along them, the stops and the car parks. Hits are ranked by
// how well the text matches the name, then by distance from the search's position (in steps, so a
// map moved a little gives the same list), then by name and id: one text at one spot always gives
// the same list.
#include "Region.h"

#include <optional>
#include <string>
#include <vector>

namespace orvel::backend {

// How a name matches the typed text, best first.
enum class NameMatch { Exact, Prefix, WordPrefix, Substring, AllWords, None };

// Lower case, with runs of spaces, tabs and commas made one space and none at either end.
std::string normalisedSearchText(const std::string& text);
// Both texts normalised. AllWords: every word of the text is in the name or in `address`.
NameMatch matchName(const std::string& name, const std::string& text, const std::string& address = {});

// At most `limit` places for the text, best first; none for a text without a letter or digit.
std::vector<Place> searchPlaces(const Region& region, const std::string& text, std::optional<LatLng> near,
                                std::size_t limit = 20);

} // namespace orvel::backend
