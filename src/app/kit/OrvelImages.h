#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace orvel {
enum class PointOfInterestType;
enum class JourneyLegType;
enum class DirectionAction;
enum class OffStreetParking;
enum class OnStreetParking;
} // namespace orvel

namespace orvel::kit {

// The app's images. Screens take an image by its member path ("BannerError.info",
// "Journey.to_icon", "Map.Favourite.fav_pin_home_ic") or through a lookup; both give the asset
// name, and the asset catalogue draws the asset: icon-font glyphs, our own SVG artwork, and map
// markers composed from a shape, a catalogue colour and a glyph.
class OrvelImages {
public:
    // The asset name of a member; the pell flavour swaps some assets for its own.
    static std::optional<QString> member(std::string_view path, bool pellFlavour);
    static const std::vector<std::string_view>& memberPaths();

    // Whether the catalogue has art for the asset, and the size it is drawn at by default.
    static bool hasArt(QStringView asset);
    static QSize naturalSize(QStringView asset);

    // Draws the asset at `size` pixels (its natural size when empty). Glyphs are drawn in `tint`
    // when it is valid, else in their own colour or the app text colour of the appearance.
    // A null image when the catalogue has no such asset: callers that must show something get
    // an empty image, never a crash.
    static QImage render(QStringView asset, QSize size, const QColor& tint, bool dark);

    // The "image://orvel/..." address under which QML shows the asset.
    static QString url(QStringView asset, const QColor& tint, bool dark);

    // The bytes of the catalogue's data asset `name` (the splash animations "zelvi_animation_logo"
    // and "splash-wayloom-transparent"); none when the catalogue holds no such asset.
    static std::optional<QByteArray> dataAsset(QStringView name);

    // Lookups (asset names).
    static QString manoeuvreIcon(DirectionAction action, const std::optional<QString>& transportType);
    static QString transportIcon(PointOfInterestType type);
    static QString transportIcon(JourneyLegType type);
    static QString mapImage(PointOfInterestType type, bool isFavourited);
    static QString mapImageSelected(PointOfInterestType type, bool isFavourited);
    static QString mapImage(OffStreetParking state);
    static QString mapImageSelected(OffStreetParking state);
    static QString mapImageSelected(OnStreetParking state);
    static QString parkingLegendIcon(OnStreetParking state);
};

} // namespace orvel::kit
