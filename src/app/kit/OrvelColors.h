#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace orvel {
enum class PointOfInterestType;
enum class JourneyLegType;
enum class OnStreetParking;
} // namespace orvel

namespace orvel::kit {

// A colour with its light and dark appearance.
struct ThemedColor {
    QColor light;
    QColor dark;
    QColor resolved(bool darkAppearance) const { return darkAppearance ? dark : light; }
    friend bool operator==(const ThemedColor&, const ThemedColor&) = default;
};

// The app's colours. Screens never name a colour value: they take a member of this table by its
// path ("appTextColor", "Map.Cycle.OrvelLegend.lts1", "Favourite.nickname", "ZELVI.indigo"), or one
// of the lookups below. A member is a named colour of the asset catalogue (resources of this
// library, light and dark values) with a platform fallback, or a fixed hexadecimal colour.
class OrvelColors {
public:
    // The member of `path`. Absent for an unknown path, and for the optional members
    // ("Map.POI.UnClusteredColor.freeBay", "...cost") whose asset is missing.
    static std::optional<ThemedColor> member(std::string_view path, bool pellFlavour);
    static const std::vector<std::string_view>& memberPaths();

    // The asset catalogue's colour of that name, if it has one.
    static std::optional<ThemedColor> named(QStringView assetName);

    // The colour of a stop type: the catalogue colour named after its raw value.
    static ThemedColor transportColor(PointOfInterestType type);
    // The route line colour of a leg type, and of a street-parking state.
    static ThemedColor routeColor(JourneyLegType type);
    static ThemedColor routeColor(OnStreetParking state);
    // The icon colour of a leg type: the app text colour for every type.
    static ThemedColor iconColor(JourneyLegType type);
};

} // namespace orvel::kit
