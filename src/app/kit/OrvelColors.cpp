/*
 * Turns a colour's dotted path into a light and dark pair. The path is looked up in a fixed member
 * table, whose entry names an asset of a JSON catalogue; when the catalogue has no such asset, the
 * entry's fallback supplies a platform colour, another member's colour or a hexadecimal one. The
 * stop and route lookups ask the catalogue directly by asset name, with a platform colour or the
 * app text colour behind them. The catalogue is read on the first lookup that needs it and then
 * kept, so later lookups share one unchanging table.
 */
#include "OrvelColors.h"

#include "app/common/DebugLog.h"
#include "app/common/HexColor.h"

#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/PointOfInterest.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace orvel::kit {

namespace {

// The platform's standard colours, used where the catalogue lacks a named colour.
enum class Sys {
    systemGreen,
    systemPink,
    systemBlue,
    systemGray,
    systemRed,
    systemBackground,
    systemGroupedBackground,
    secondarySystemBackground,
    secondaryLabel,
    label,
    systemGray2,
    systemGray3,
    systemGray5,
    systemGray6,
    darkGray,
    black,
    white,
    blue,
    green,
    yellow,
    orange,
    gray,
    separator
};

// Builds the pair from two hexadecimal texts, light first. Only secondaryLabel uses eight digits
// instead of six, so it is the one entry here that depends on colorFromHex reading the longer
// form.
ThemedColor systemColor(Sys s) {
    auto pair = [](const char* light, const char* dark) {
        return ThemedColor{colorFromHex(QString::fromLatin1(light)), colorFromHex(QString::fromLatin1(dark))};
    };
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // Sys value that has no pair yet.
    switch (s) {
    case Sys::systemGreen:
        return pair("#34A853", "#3DC25F");
    case Sys::systemPink:
        return pair("#E8336B", "#FF4F86");
    case Sys::systemBlue:
        return pair("#1A73E8", "#4D96FF");
    case Sys::systemGray:
        return pair("#8E8E93", "#8E8E93");
    case Sys::systemRed:
        return pair("#E53935", "#FF5249");
    case Sys::systemBackground:
        return pair("#FFFFFF", "#000000");
    case Sys::systemGroupedBackground:
        return pair("#F2F2F6", "#000000");
    case Sys::secondarySystemBackground:
        return pair("#F2F2F6", "#1C1C1F");
    case Sys::secondaryLabel:
        return pair("#993C3C43", "#99EBEBF5");
    case Sys::label:
        return pair("#000000", "#FFFFFF");
    case Sys::systemGray2:
        return pair("#AEAEB2", "#636366");
    case Sys::systemGray3:
        return pair("#C7C7CC", "#48484A");
    case Sys::systemGray5:
        return pair("#E5E5EA", "#2C2C2E");
    case Sys::systemGray6:
        return pair("#F2F2F6", "#1C1C1F");
    case Sys::darkGray:
        return pair("#555555", "#555555");
    case Sys::black:
        return pair("#000000", "#000000");
    case Sys::white:
        return pair("#FFFFFF", "#FFFFFF");
    case Sys::blue:
        return pair("#0000FF", "#0000FF");
    case Sys::green:
        return pair("#00FF00", "#00FF00");
    case Sys::yellow:
        return pair("#FFFF00", "#FFFF00");
    case Sys::orange:
        return pair("#FF8000", "#FF8000");
    case Sys::gray:
        return pair("#808080", "#808080");
    case Sys::separator:
        return pair("#C6C6C8", "#38383A");
    }
    // Reached only by a value outside the enumerators; it gives the same pair as label.
    return pair("#000000", "#FFFFFF");
}

// What a member falls back to when the catalogue gives it no colour. The kind decides which other
// fields count: sys and alpha are read for system alone, text for member and hex alone. The text
// is not owned, so it has to outlive the table, as the string literals used here do.
struct Fallback {
    enum class Kind { system, member, none, hex } kind = Kind::none;
    Sys sys = Sys::label;
    const char* text = nullptr; // the member path or the hexadecimal text
    double alpha = 1.0;
};
constexpr Fallback sys(Sys s, double alpha = 1.0) {
    return {Fallback::Kind::system, s, nullptr, alpha};
}
// The path is looked up when the colour is asked for, not when the table is built, so a misspelt
// one compiles and simply yields no colour.
constexpr Fallback memberOf(const char* path) {
    return {Fallback::Kind::member, Sys::label, path, 1.0};
}
// Marks a member as optional: without its asset, the lookup answers nothing instead of a
// substitute colour.
constexpr Fallback none() {
    return {};
}
// One text serves both appearances, so a colour given this way looks the same in light and dark.
constexpr Fallback hex(const char* text) {
    return {Fallback::Kind::hex, Sys::label, text, 1.0};
}

// One row of the member table. The opacity here applies to whatever colour the row ends up with,
// from the catalogue or the fallback, while the fallback's own alpha applies only when a system
// fallback is used. A row without an asset takes its fallback every time, be it a system colour or
// a hexadecimal one.
struct MemberEntry {
    const char* path;
    const char* asset;     // nullptr: a fixed colour (the fallback's hexadecimal text)
    const char* pellAsset; // the asset read instead in the pell flavour
    Fallback fallback;
    double opacity = 1.0;
};

// Paths must be unique, because the search stops at the first match and a second row of the same
// path would never be found. Some rows are needed by others: "green", "gray" and
// "appSystemBackground" are fallback targets, and "appTextColor" is dereferenced unchecked by
// routeColor and iconColor. Renaming one of these means changing its users as well. The row order
// matters only to memberPaths, which lists the paths in this order.
const std::array kColourMembers = {
    MemberEntry{"green", "green", nullptr, sys(Sys::systemGreen)},
    MemberEntry{"pink", "pink", nullptr, sys(Sys::systemPink)},
    MemberEntry{"blue", "blue", nullptr, sys(Sys::systemBlue)},
    MemberEntry{"gray", "gray", nullptr, sys(Sys::systemGray)},
    MemberEntry{"red", "red", nullptr, sys(Sys::systemRed)},
    MemberEntry{"bannerGray", "BannerColor", nullptr, sys(Sys::systemGray)},
    MemberEntry{"modalBackground", "ModalBackground", nullptr, sys(Sys::darkGray, 0.6)},
    MemberEntry{"cardDropShadow", "CardDropShadow", nullptr, sys(Sys::systemBackground)},
    MemberEntry{"mapAreaBackground", "MapAreaBackground", nullptr, sys(Sys::systemBackground)},
    MemberEntry{"highlightLinkColor", "HighlightLinkColor", "PellHighlightLinkColor", sys(Sys::systemPink)},
    MemberEntry{"appTextColor", "BlackTextColor", nullptr, sys(Sys::black)},
    MemberEntry{"secondaryAppTextColor", "SecondBlackTextColor", nullptr, sys(Sys::secondaryLabel)},
    MemberEntry{"appSystemBackground", "AppSystemBackground", nullptr, sys(Sys::systemBackground)},
    MemberEntry{"cardHeaderViewBackground", "CardHeaderViewBg", nullptr, sys(Sys::systemBackground)},
    // Behind the cards' headers and the guidance card's.
    MemberEntry{"headerCarBackground", "HeaderCarBG", nullptr, sys(Sys::label)},
    MemberEntry{"listViewBackground", "CardContentViewBg", nullptr, sys(Sys::secondarySystemBackground)},
    MemberEntry{"greenCheckedBox", "GreenCheckedColor", nullptr, memberOf("green")},
    MemberEntry{"grayTextColor", "GrayTextColor", nullptr, memberOf("gray")},
    MemberEntry{"systemGray2", nullptr, nullptr, sys(Sys::systemGray2)},
    // The ground of a list drawn as grouped rows: the departures while they load.
    MemberEntry{"systemGroupedBackground", nullptr, nullptr, sys(Sys::systemGroupedBackground)},
    // The placeholder rows of a run timetable that is still loading.
    MemberEntry{"systemGray3", nullptr, nullptr, sys(Sys::systemGray3)},
    // The ground of the sign-in sheet's text fields.
    MemberEntry{"systemGray5", nullptr, nullptr, sys(Sys::systemGray5)},
    // The platform's own ground behind grouped content and its primary text colour: the
    // walkthrough's ground and its button.
    MemberEntry{"secondarySystemBackground", nullptr, nullptr, sys(Sys::secondarySystemBackground)},
    MemberEntry{"label", nullptr, nullptr, sys(Sys::label)},
    // The thin rule between a list and its buttons, quiet in either appearance.
    MemberEntry{"separator", nullptr, nullptr, sys(Sys::separator)},
    // The platform's own blue of links and plain buttons (the disruption sheet's learn-more and OK).
    MemberEntry{"systemBlue", nullptr, nullptr, sys(Sys::systemBlue)},
    MemberEntry{"whiteTextColor", "WhiteTextColor", nullptr, sys(Sys::white)},
    MemberEntry{"searchbarBackground", "SearchbarBackground", nullptr, sys(Sys::systemGray6)},
    MemberEntry{"modelActionColor", "ModalActionText", nullptr, sys(Sys::systemBlue)},
    MemberEntry{"Transport.airport", "airport", nullptr, sys(Sys::label)},
    MemberEntry{"Transport.trainStation", "train_station", nullptr, sys(Sys::label)},
    MemberEntry{"Map.Cycle.OrvelLegend.lts1", "lts1", nullptr, sys(Sys::blue)},
    MemberEntry{"Map.Cycle.OrvelLegend.lts2", "lts2", nullptr, sys(Sys::green)},
    MemberEntry{"Map.Cycle.OrvelLegend.lts3", "lts3", nullptr, sys(Sys::yellow)},
    MemberEntry{"Map.Cycle.OrvelLegend.lts4", "lts4", nullptr, sys(Sys::orange)},
    MemberEntry{"Map.Cycle.Legend.lts1", "title1", nullptr, sys(Sys::blue)},
    MemberEntry{"Map.Cycle.Legend.lts2", "title2", nullptr, sys(Sys::green)},
    MemberEntry{"Map.Cycle.Legend.lts3", "title3", nullptr, sys(Sys::yellow)},
    MemberEntry{"Map.Cycle.Legend.lts4", "title4", nullptr, sys(Sys::orange)},
    MemberEntry{"Map.Search.SortBy", "SortBy", nullptr, sys(Sys::label)},
    MemberEntry{"Map.Search.distanceIconBg", "CircleBg", nullptr, sys(Sys::gray)},
    MemberEntry{"Map.Search.RouteCondition.possibleDelays", "PossibleDelays", nullptr, sys(Sys::label)},
    MemberEntry{"Map.Search.RouteCondition.leastEffort", "LeastEffort", nullptr, sys(Sys::label)},
    MemberEntry{"Map.Search.RouteCondition.leastCongested", "LeastCongested", nullptr, sys(Sys::label)},
    MemberEntry{"Map.Search.RouteCondition.fastest", "Fastest", nullptr, sys(Sys::label)},
    MemberEntry{"Map.POI.ClusteredColor.poi_count", "poi_count", nullptr, sys(Sys::white)},
    MemberEntry{"Map.POI.UnClusteredColor.freeBay", "free_bay", nullptr, none()},
    MemberEntry{"Map.POI.UnClusteredColor.cost", "cost", nullptr, none()},
    MemberEntry{"Map.ParkingDetail.routeBtnTitle", "WhiteTextColor", nullptr, sys(Sys::black)},
    MemberEntry{"Map.ParkingDetail.routeBtnBg", "BlackTextColor", nullptr, sys(Sys::black)},
    MemberEntry{"Map.Parking.normalTextColor", "Color_1C2F5E", nullptr, sys(Sys::black)},
    MemberEntry{"Disruption.red", "Disruption_Red", nullptr, sys(Sys::label)},
    MemberEntry{"Disruption.orange", "Disruption_Orange", nullptr, sys(Sys::label)},
    MemberEntry{"Disruption.blue", "Disruption_Blue", nullptr, sys(Sys::label)},
    MemberEntry{"TurnByTurn.topOverlayBackground", "TopOverlayBackground", nullptr,
                memberOf("appSystemBackground")},
    MemberEntry{"TurnByTurn.topOverlayText", "TopOverlayText", nullptr, sys(Sys::label)},
    MemberEntry{"TurnByTurn.Feedback.backgroundOverlay", "FeedbackOverlay", nullptr, sys(Sys::systemGray3)},
    MemberEntry{"TurnByTurn.Feedback.backgroundColor", "AppSystemBackground", nullptr,
                sys(Sys::systemBackground)},
    MemberEntry{"TurnByTurn.Feedback.backgroundIconColor", "BackgroundIconColor", nullptr, sys(Sys::gray)},
    MemberEntry{"TurnByTurn.Feedback.close", "Close", nullptr, sys(Sys::gray)},
    MemberEntry{"Dashboard.offerCellBackground", "OfferCellBackground", nullptr, sys(Sys::white)},
    MemberEntry{"Dashboard.grabbarBgColor", "Grabbar", nullptr, sys(Sys::systemGray3)},
    MemberEntry{"Favourite.favouritePillBorderColor", nullptr, nullptr, hex("#B5B5B5")},
    // The declarative colours.
    MemberEntry{"ZELVI.indigo", nullptr, nullptr, hex("#1C2F5E")},
    MemberEntry{"ZELVI.frenchPink", nullptr, nullptr, hex("FF70A0")},
    MemberEntry{"Favourite.nickname", nullptr, nullptr, hex("#515E80"), 0.6},
    MemberEntry{"Favourite.deleteFavouriteBtnColor", nullptr, nullptr, hex("#A93058")},
    MemberEntry{"Favourite.lineSeparateColor", nullptr, nullptr, hex("#DEDEDE")},
    MemberEntry{"Favourite.favoritedColor", nullptr, nullptr, hex("#E7B258")},
    MemberEntry{"Favourite.unFavoritedColor", nullptr, nullptr, hex("#A4ACBF")},
    MemberEntry{"ParkingDetail.activeLinkColor", "PellHighlightLinkColor", nullptr, hex("#426FE1")},
    MemberEntry{"ParkingDetail.myRateBgColor", nullptr, nullptr, hex("#C4DDFF"), 0.57},
    MemberEntry{"ParkingDetail.lineSeperator", nullptr, nullptr, hex("#D2D5DF")},
    MemberEntry{"Parking.lineSeparateColor", nullptr, nullptr, hex("#D2D5DF")},
    MemberEntry{"Parking.noParkingInAreaBackgroundColor", nullptr, nullptr, hex("#E8EAEE")},
    MemberEntry{"Parking.secondaryTextColor", "ParkingSecondaryTextColor", nullptr, sys(Sys::gray)},
    MemberEntry{"Parking.normalTextColor", "Color_1C2F5E", nullptr, sys(Sys::black)},
    MemberEntry{"Parking.pulseColor", "Color_426FE1", nullptr, sys(Sys::black)},
    // A car park's opening status, in the hours lines of its list row and its card.
    MemberEntry{"Parking.statusOpen", nullptr, nullptr, hex("#157E64")},
    MemberEntry{"Parking.statusClosesSoon", nullptr, nullptr, hex("#BA9259")},
    MemberEntry{"Parking.statusClosed", nullptr, nullptr, hex("#BF1722")},
    // The rule between the parking card's place details and its your-rate box.
    MemberEntry{"ParkingDetail.headerDivider", nullptr, nullptr, hex("#3C3C43"), 0.36},
};

// The catalogue, read once from the library's resources. A bad entry is skipped with a line on
// stderr, so one typo costs that colour (and its fallback takes over), never the catalogue.
const QHash<QString, ThemedColor>& catalogue() {
    // A function-local static is initialised once, even when several threads arrive together. The
    // outcome is kept whatever it was: if the file cannot be opened, the empty table stays for the
    // rest of the run and every member lives on its fallback.
    static const QHash<QString, ThemedColor> table = [] {
        QHash<QString, ThemedColor> result;
        QFile file(QStringLiteral(":/qt/qml/Orvel/Kit/assets/colors.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            print("The colour catalogue is missing");
            return result;
        }
        // Text that does not parse as a JSON object gives an empty object here, so the loop has
        // nothing to add.
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Keys that start with an underscore are passed over before the pair check, so they
            // may hold a value of any shape without causing a message.
            if (it.key().startsWith(u'_'))
                continue;
            // toArray answers an empty array for a value that is not one, so the size check below
            // also catches a plain string: "red": "#E53935" has size 0 and is skipped.
            const QJsonArray pair = it.value().toArray();
            if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString()) {
                print(QStringLiteral("Colour %1 is not a [light, dark] pair").arg(it.key()));
                continue;
            }
            result.insert(it.key(), {colorFromHex(pair[0].toString()), colorFromHex(pair[1].toString())});
        }
        return result;
    }();
    return table;
}

// Multiplies the alpha the colour already has instead of replacing it, so opacities add up along a
// chain: an alpha of 0.5 with an opacity of 0.6 becomes 0.3. A factor of 1.0 or more leaves the
// colour as it is.
ThemedColor withOpacity(ThemedColor c, double opacity) {
    if (opacity < 1.0) {
        c.light.setAlphaF(float(c.light.alphaF() * opacity));
        c.dark.setAlphaF(float(c.dark.alphaF() * opacity));
    }
    return c;
}

// Compares the characters, case included, not the pointers. The answer points into the constant
// table and stays valid for as long as the program runs; it is null for an unknown path.
const MemberEntry* findMember(std::string_view path) {
    for (const MemberEntry& entry : kColourMembers)
        if (path == entry.path)
            return &entry;
    return nullptr;
}

// Tries one asset, then the fallback, then applies the row's opacity. The pell asset replaces the
// ordinary one and is not tried before it: in the pell flavour "highlightLinkColor" asks for
// "PellHighlightLinkColor" and, if that is missing, goes straight to systemPink without looking
// for "HighlightLinkColor".
std::optional<ThemedColor> resolve(const MemberEntry& entry, bool pell) {
    const char* asset = (pell && entry.pellAsset) ? entry.pellAsset : entry.asset;
    std::optional<ThemedColor> color;
    if (asset)
        color = OrvelColors::named(QString::fromLatin1(asset));
    if (!color) {
        const Fallback& f = entry.fallback;
        switch (f.kind) {
        case Fallback::Kind::system:
            color = withOpacity(systemColor(f.sys), f.alpha);
            break;
        // Goes back through the whole lookup in the same flavour, so the other member's asset,
        // fallback and opacity all count. Nothing stops a loop: two members that fall back to each
        // other would recurse without end. The present targets end in system colours, so the
        // recursion is one step deep.
        case Fallback::Kind::member:
            color = OrvelColors::member(f.text, pell);
            break;
        case Fallback::Kind::hex: {
            const QColor c = colorFromHex(QString::fromLatin1(f.text));
            color = ThemedColor{c, c};
            break;
        }
        case Fallback::Kind::none:
            return std::nullopt;
        }
    }
    // Still empty only when the fallback named a member that gave no colour.
    if (!color)
        return std::nullopt;
    // "Favourite.nickname" gets its 0.6 here each time. "modalBackground" has a row opacity of
    // 1.0, so its 0.6 comes from the system fallback alone and a catalogue colour keeps its own
    // alpha.
    return withOpacity(*color, entry.opacity);
}

// For lookups that must answer a colour: the catalogue's, or the given one if the asset is
// missing.
ThemedColor namedOr(const char* asset, ThemedColor fallback) {
    return OrvelColors::named(QString::fromLatin1(asset)).value_or(fallback);
}

} // namespace

// An absent answer means either an unknown path or a known member that resolved to nothing; the
// caller cannot tell the two apart.
std::optional<ThemedColor> OrvelColors::member(std::string_view path, bool pellFlavour) {
    const MemberEntry* entry = findMember(path);
    if (!entry)
        return std::nullopt;
    return resolve(*entry, pellFlavour);
}

// Built on the first call and shared from then on. The views refer to the table's string literals,
// so they stay valid after the call.
const std::vector<std::string_view>& OrvelColors::memberPaths() {
    static const std::vector<std::string_view> paths = [] {
        std::vector<std::string_view> result;
        for (const MemberEntry& entry : kColourMembers)
            result.emplace_back(entry.path);
        return result;
    }();
    return paths;
}

// The match is exact, case included, and no fallback is applied. The answer is a copy, so changing
// it leaves the shared table alone.
std::optional<ThemedColor> OrvelColors::named(QStringView assetName) {
    const auto& table = catalogue();
    const auto it = table.constFind(assetName.toString());
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// The raw value doubles as the asset name, so a stop type whose raw value changes needs its
// catalogue key changed with it, or it drops to the label colour.
ThemedColor OrvelColors::transportColor(PointOfInterestType type) {
    return OrvelColors::named(toRaw(type)).value_or(systemColor(Sys::label));
}

ThemedColor OrvelColors::routeColor(JourneyLegType type) {
    // The dereference relies on "appTextColor" being in the table with a system fallback, which
    // gives a colour even when the catalogue is empty. The flavour makes no difference, as that
    // row has no pell asset.
    const ThemedColor text = *member("appTextColor", false);
    // Walk, cycle and drive fall back to the app text colour, the public transport legs to the
    // label colour. With an empty catalogue the two differ in the dark appearance: the first is
    // black, the second white.
    switch (type) {
    case JourneyLegType::walk:
        return namedOr("RouteLine_Walk", text);
    case JourneyLegType::cycle:
        return namedOr("RouteLine_Cycle", text);
    case JourneyLegType::drive:
        return namedOr("RouteLine_Drive", text);
    case JourneyLegType::train:
        return namedOr("train_station", systemColor(Sys::label));
    case JourneyLegType::tram:
        return namedOr("tram_stop", systemColor(Sys::label));
    case JourneyLegType::bus:
        return namedOr("bus_stop", systemColor(Sys::label));
    case JourneyLegType::ferry:
        return namedOr("ferry_stop", systemColor(Sys::label));
    }
    return systemColor(Sys::label);
}

// Unlike the leg types, each parking state falls back to the label colour, which is also the
// answer for a value outside the enumerators.
ThemedColor OrvelColors::routeColor(OnStreetParking state) {
    switch (state) {
    case OnStreetParking::availabilityLikely:
        return namedOr("availability_likely", systemColor(Sys::label));
    case OnStreetParking::busy:
        return namedOr("busy", systemColor(Sys::label));
    case OnStreetParking::notprovidedOnStreet:
        return namedOr("not_provided", systemColor(Sys::label));
    }
    return systemColor(Sys::label);
}

// The leg type is ignored. The dereference rests on the same "appTextColor" row as in routeColor.
ThemedColor OrvelColors::iconColor(JourneyLegType) {
    return *member("appTextColor", false);
}

} // namespace orvel::kit
