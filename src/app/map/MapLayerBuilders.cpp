/*
 * Describes map layers as style JSON and places them in the style's layer stack. For clustered
 * points, configMapSource adds the source first and then the layers that read it by id. The
 * on-street builders remove their old layer, scan the remaining ids by prefix for a neighbour and
 * insert the new one beside it; configInLineIcon looks for a layer that configStreetLineLayer
 * adds, so the lines must come first. For routes the code only returns the layer JSON and a
 * position, and the caller does the adding.
 */
#include "MapLayerBuilders.h"

#include "app/common/DebugLog.h"
#include "app/kit/OrvelColors.h"
#include "app/model/POIParking.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvel {

namespace {

const QString kPolylinePrefix = QStringLiteral("polyline");
const QString kRoadLabelPrefix = QStringLiteral("road-label");
const QString kBikeSafetyPrefix = QStringLiteral("bike-safety");
// Matches the ids of both on-street line layers but not "inlineIconLayer", so the pin layer can
// never pick itself as its neighbour. The comparison is case-sensitive.
const QString kOnStreetPrefix = QStringLiteral("ONStreet");

// Yields an expression such as ["get", "type"], which the renderer evaluates for each feature, so
// nothing is looked up here.
QJsonArray get(const char* property) {
    return QJsonArray{QStringLiteral("get"), QLatin1String(property)};
}

// A catalogue colour, or the label colour of the appearance when the catalogue has none.
QColor namedOrLabel(const char* name, bool dark) {
    if (const auto colour = kit::OrvelColors::named(QString::fromLatin1(name)))
        return colour->resolved(dark);
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

// Unlike namedOrLabel, the fallback ignores the appearance: the text drawn with it lies on a
// filled circle, not on the map itself.
QColor namedOrWhite(const char* name, bool dark) {
    if (const auto colour = kit::OrvelColors::named(QString::fromLatin1(name)))
        return colour->resolved(dark);
    return QColor(Qt::white);
}

// Takes the first match in the order of the list, so with several matching layers the result
// depends on the style's own layer order.
std::optional<QString> firstWithPrefix(const QStringList& ids, const QString& prefix) {
    for (const QString& id : ids)
        if (id.startsWith(prefix))
            return id;
    return std::nullopt;
}

// With "POIClusteredCircle", "Identifier" and true this gives
// "POIClusteredCircleParkingIdentifier", the same text as kClusteredCircleLayerId in the header.
// The two spellings have to change together, or lookups by the constant miss the layer.
QString withParking(const char* base, const char* rest, bool isParking) {
    return QLatin1String(base) + (isParking ? QStringLiteral("Parking") : QString()) + QLatin1String(rest);
}

} // namespace

// QString::arg formats numbers in the C locale here, so the alpha keeps its decimal point whatever
// the user's language. QColor(255, 255, 255, 191) becomes white with an alpha of about 0.749.
QString styleColorText(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

QString clusteredSourceId(bool isParking) {
    return withParking("POIShapeSource", "Identifier", isParking);
}
QString unclusteredIconLayerId(bool isParking) {
    return withParking("POIUnclusteredIcon", "Identifier", isParking);
}
QString clusteredCircleLayerId(bool isParking) {
    return withParking("POIClusteredCircle", "Identifier", isParking);
}
QString clusteredNumberLayerId(bool isParking) {
    return withParking("POIClusteredNumber", "Identifier", isParking);
}

// Each entry pairs a reducing operator with the value taken from a point. A cluster of points
// costing 3, 5 and 2 ends up with minVal 2 and maxVal 5.
const QJsonObject& clusterPropertiesDictionary() {
    static const QJsonObject dictionary{
        {QStringLiteral("minVal"), QJsonArray{QStringLiteral("min"), get("cost")}},
        {QStringLiteral("maxVal"), QJsonArray{QStringLiteral("max"), get("cost")}},
    };
    return dictionary;
}

void configMapSource(map::Style& style, const map::FeatureList& features, bool isParking,
                     bool darkAppearance) {
    const QString sourceId = clusteredSourceId(isParking);
    // Zoom 13 is the last level at which points are grouped; from 14 on each one is drawn singly.
    const QJsonObject sourceJson{{QStringLiteral("type"), QStringLiteral("geojson")},
                                 {QStringLiteral("cluster"), true},
                                 {QStringLiteral("clusterRadius"), 28},
                                 {QStringLiteral("clusterMaxZoom"), 13},
                                 {QStringLiteral("clusterProperties"), clusterPropertiesDictionary()}};
    print(QStringLiteral("cluster properties"),
          QString::fromUtf8(QJsonDocument(clusterPropertiesDictionary()).toJson(QJsonDocument::Compact)));
    const auto options = map::GeoJsonSourceOptions::fromJson(sourceJson);
    if (!options) {
        print(QStringLiteral("ConfigMapSource error: ") + options.error());
        return;
    }
    if (auto added = style.addSource(sourceId, features, options.value()); !added) {
        print(QStringLiteral("ConfigMapSource error: ") + added.error());
        return;
    }
    // Neither call reports back, so a refused single-point layer does not keep the cluster layers
    // from being added. Each layer goes on top of the previous ones, which puts the clusters above
    // the single points.
    configUnclusteredIcon(style, sourceId, isParking);
    configClusteredIcon(style, sourceId, isParking, darkAppearance);
}

QJsonValue unClustedIconExpName() {
    static const char* const names[] = {"bus_stop",
                                        "bus_stop_selected",
                                        "tram_stop",
                                        "tram_stop_selected",
                                        "train_station",
                                        "train_station_selected",
                                        "ferry_stop",
                                        "ferry_stop_selected",
                                        "night_bus_stop",
                                        "night_bus_stop_selected",
                                        "tarni_station",
                                        "tarni_station_selected",
                                        "notprovided",
                                        "notprovided_selected",
                                        "rate",
                                        "rate_selected",
                                        "closed",
                                        "closed_selected",
                                        "rateAndVacancies"};
    // Builds ["match", ["get", "type"], "bus_stop", "bus_stop", ...]: each name is appended twice,
    // once as the label to compare and once as the image to show. The lone value appended after
    // the loop is the fallback that a match expression must end with.
    QJsonArray match{QStringLiteral("match"), get("type")};
    for (const char* name : names) {
        match.append(QLatin1String(name));
        match.append(QLatin1String(name));
    }
    match.append(QStringLiteral("notprovided"));
    return match;
}

void configUnclusteredIcon(map::Style& style, const QString& sourceID, bool isParking) {
    // Single points carry no "cluster" property, so the lookup gives null, which differs from true
    // and passes the filter. Note text, font, size, offset and colour are all read from the
    // feature, so whoever builds the features controls how the label looks.
    const QJsonObject layer{
        {QStringLiteral("id"), unclusteredIconLayerId(isParking)},
        {QStringLiteral("type"), QStringLiteral("symbol")},
        {QStringLiteral("source"), sourceID},
        {QStringLiteral("filter"), QJsonArray{QStringLiteral("!="), get("cluster"), true}},
        {QStringLiteral("layout"), QJsonObject{{QStringLiteral("icon-image"), unClustedIconExpName()},
                                               {QStringLiteral("icon-allow-overlap"), true},
                                               {QStringLiteral("text-field"), get("note")},
                                               {QStringLiteral("text-font"), get("noteFontType")},
                                               {QStringLiteral("text-size"), get("noteFontSize")},
                                               {QStringLiteral("text-offset"), get("offset")},
                                               {QStringLiteral("text-allow-overlap"), false}}},
        {QStringLiteral("paint"), QJsonObject{{QStringLiteral("text-color"), get("noteColor")}}},
    };
    if (auto added = style.addLayer(layer); !added)
        print(QStringLiteral("configUnclusteredIcon error: ") + added.error());
}

void configClusteredIcon(map::Style& style, const QString& sourceID, bool isParking, bool darkAppearance) {
    // Shared by both layers so that each circle gets its count. It is the exact opposite of the
    // single-point filter, so a feature is drawn either as a point or as a cluster.
    const QJsonArray isCluster{QStringLiteral("=="), get("cluster"), true};
    // The radius is a step function whose limits belong to the larger size: 19 points give 14, 20
    // give 15.4, 60 give 16.8, and 200 or more give 22.4. The stroke's alpha of 191 out of 255
    // comes to about the same 0.75 as the fill's opacity.
    const QJsonObject circles{
        {QStringLiteral("id"), clusteredCircleLayerId(isParking)},
        {QStringLiteral("type"), QStringLiteral("circle")},
        {QStringLiteral("source"), sourceID},
        {QStringLiteral("filter"), isCluster},
        {QStringLiteral("paint"),
         QJsonObject{
             {QStringLiteral("circle-radius"), QJsonArray{QStringLiteral("step"), get("point_count"), 14, 20,
                                                          15.4, 50, 16.8, 100, 19.6, 200, 22.4}},
             {QStringLiteral("circle-color"), styleColorText(namedOrLabel("not_provided", darkAppearance))},
             {QStringLiteral("circle-opacity"), 0.75},
             {QStringLiteral("circle-stroke-color"), styleColorText(QColor(255, 255, 255, 191))},
             {QStringLiteral("circle-stroke-width"), 2}}},
    };
    // Counts of 1000 and more drop from size 16 to 12, which lets four digits fit the circle.
    const QJsonObject counts{
        {QStringLiteral("id"), clusteredNumberLayerId(isParking)},
        {QStringLiteral("type"), QStringLiteral("symbol")},
        {QStringLiteral("source"), sourceID},
        {QStringLiteral("filter"), isCluster},
        {QStringLiteral("layout"),
         QJsonObject{{QStringLiteral("text-field"), get("point_count")},
                     {QStringLiteral("text-size"),
                      QJsonArray{QStringLiteral("case"),
                                 QJsonArray{QStringLiteral(">="), get("point_count"), 1000}, 12, 16}},
                     {QStringLiteral("icon-allow-overlap"), true}}},
        {QStringLiteral("paint"), QJsonObject{{QStringLiteral("text-color"),
                                               styleColorText(namedOrWhite("poi_count", darkAppearance))}}},
    };
    // Circles go in first so that the numbers lie above them; if the circles are refused, no
    // numbers are added either.
    if (auto added = style.addLayer(circles); !added) {
        print(QStringLiteral("configClusteredIcon error: ") + added.error());
        return;
    }
    if (auto added = style.addLayer(counts); !added)
        print(QStringLiteral("configClusteredIcon error: ") + added.error());
}

// The last colour appears twice: once for the explicit not_provided label and once as the
// fallback, so a missing or unknown type looks the same. Colours are resolved to fixed text here,
// so a change of appearance shows only after the layer is rebuilt.
QJsonValue streetColor(bool darkAppearance) {
    const QString notProvided = styleColorText(namedOrLabel("not_provided", darkAppearance));
    return QJsonArray{QStringLiteral("match"),
                      get("type"),
                      toRaw(ParkingAvailabilityType::vacancies),
                      styleColorText(namedOrLabel("availability_likely", darkAppearance)),
                      toRaw(ParkingAvailabilityType::full),
                      styleColorText(namedOrLabel("busy", darkAppearance)),
                      toRaw(ParkingAvailabilityType::not_provided),
                      notProvided,
                      notProvided};
}

void configStreetLineLayer(map::Style& style, const QString& sourceID, bool isMultiline,
                           bool darkAppearance) {
    const QString id = isMultiline ? kOnStreetMultilineLayerId : kOnStreetLineLayerId;
    // A feature needs isInlinePoint set to false to pass; one without the property is left out,
    // because null does not equal false. Multi-line streets keep a width of 4 at all zooms, while
    // single lines grow from 4 at zoom 14 to 12 at zoom 18, so 8 at zoom 16.
    const QJsonObject layer{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("line")},
        {QStringLiteral("source"), sourceID},
        {QStringLiteral("filter"),
         QJsonArray{QStringLiteral("all"), QJsonArray{QStringLiteral("=="), get("isMultiline"), isMultiline},
                    QJsonArray{QStringLiteral("=="), get("isInlinePoint"), false}}},
        {QStringLiteral("layout"), QJsonObject{{QStringLiteral("line-cap"), QStringLiteral("round")},
                                               {QStringLiteral("line-join"), QStringLiteral("round")}}},
        {QStringLiteral("paint"),
         QJsonObject{{QStringLiteral("line-color"), streetColor(darkAppearance)},
                     {QStringLiteral("line-width"), linearZoomWidth(14, 4, 18, isMultiline ? 4 : 12)}}},
    };
    // Layer ids are unique within a style, so the old layer has to go before its replacement can
    // be added. Removing it also keeps it out of the id list read next.
    if (style.layerExists(id)) {
        if (auto removed = style.removeLayer(id); !removed) {
            print(QStringLiteral("configStreetLineLayer error: ") + removed.error());
            return;
        }
    }
    const QStringList ids = style.allLayerIdentifiers();
    // Going below the first route line keeps journeys drawn over the parking streets; going below
    // the road labels keeps street names readable.
    map::LayerPosition position = map::LayerPosition::top();
    if (auto polyline = firstWithPrefix(ids, kPolylinePrefix))
        position = map::LayerPosition::below(*polyline);
    else if (auto roadLabel = firstWithPrefix(ids, kRoadLabelPrefix))
        position = map::LayerPosition::below(*roadLabel);
    if (auto added = style.addLayer(layer, position); !added)
        print(QStringLiteral("configStreetLineLayer error: ") + added.error());
}

void configInLineIcon(map::Style& style, const QString& sourceID) {
    // Types are paired with differently named images, for example "vacancies" with
    // "availabilityLikely". A type outside the six labels gets the selected not-provided image.
    const QJsonArray icon{QStringLiteral("match"),
                          get("type"),
                          QStringLiteral("vacancies"),
                          QStringLiteral("availabilityLikely"),
                          QStringLiteral("full"),
                          QStringLiteral("busy"),
                          QStringLiteral("not_provided"),
                          QStringLiteral("notprovidedOnStreet"),
                          QStringLiteral("vacancies_selected"),
                          QStringLiteral("availabilityLikely_selected"),
                          QStringLiteral("full_selected"),
                          QStringLiteral("busy_selected"),
                          QStringLiteral("not_provided_selected"),
                          QStringLiteral("notprovidedOnStreet_selected"),
                          QStringLiteral("notprovidedOnStreet_selected")};
    const QJsonObject layer{
        {QStringLiteral("id"), kInlineIconLayerId},
        {QStringLiteral("type"), QStringLiteral("symbol")},
        {QStringLiteral("source"), sourceID},
        {QStringLiteral("filter"), QJsonArray{QStringLiteral("=="), get("isInlinePoint"), true}},
        {QStringLiteral("layout"),
         QJsonObject{{QStringLiteral("icon-image"), icon}, {QStringLiteral("icon-allow-overlap"), true}}},
    };
    if (style.layerExists(kInlineIconLayerId)) {
        if (auto removed = style.removeLayer(kInlineIconLayerId); !removed) {
            print(QStringLiteral("inlineIconError error: ") + removed.error());
            return;
        }
    }
    // Each match overwrites the one before, so the last on-street layer in the list wins and the
    // pin lies above both line layers when both exist. The old pin layer is already gone by now,
    // so returning without a match leaves the style with no pin.
    std::optional<QString> lastOnStreet;
    for (const QString& id : style.allLayerIdentifiers())
        if (id.startsWith(kOnStreetPrefix))
            lastOnStreet = id;
    if (!lastOnStreet)
        return;
    if (auto added = style.addLayer(layer, map::LayerPosition::above(*lastOnStreet)); !added)
        print(QStringLiteral("inlineIconError error: ") + added.error());
}

QJsonObject routeLineLayer(const PolylineRoute& route, bool cyclingMap) {
    int z1 = 14, z2 = 18;
    double w1 = 6, w2 = 18;
    if (route.type == JourneyLegType::walk) {
        w1 = 3;
        w2 = 6;
    } else if (route.type == JourneyLegType::cycle && cyclingMap) {
        z1 = 5;
        w1 = 8;
        w2 = 8;
    }
    const QJsonArray width = linearZoomWidth(z1, w1, z2, w2);
    std::optional<QJsonArray> dash;
    // Dash lengths are multiples of the line width: at width 4 the dash is 12 long and the gap 10.
    if (route.type == JourneyLegType::walk)
        dash = QJsonArray{3, 2.5};
    return lineLayer(route.reuseIdentifier(), width, styleColorText(route.lineColor), dash);
}

// Outside the two zooms the width stays at the nearer end value, and equal widths give a constant
// line. The zooms must be in ascending order, as interpolation stops have to increase.
QJsonArray linearZoomWidth(double z1, double w1, double z2, double w2) {
    return QJsonArray{QStringLiteral("interpolate"),
                      QJsonArray{QStringLiteral("linear")},
                      QJsonArray{QStringLiteral("zoom")},
                      z1,
                      w1,
                      z2,
                      w2};
}

QJsonObject lineLayer(const QString& id, const QJsonValue& width, const QString& color,
                      const std::optional<QJsonArray>& dash) {
    QJsonObject paint{{QStringLiteral("line-color"), color}, {QStringLiteral("line-width"), width}};
    // Has to happen before the return, since the layer object takes a copy of paint. Without a
    // dash the key is left out altogether and the line is solid.
    if (dash)
        paint.insert(QStringLiteral("line-dasharray"), *dash);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("line")},
        {QStringLiteral("source"), id},
        {QStringLiteral("layout"), QJsonObject{{QStringLiteral("line-cap"), QStringLiteral("round")},
                                               {QStringLiteral("line-join"), QStringLiteral("round")}}},
        {QStringLiteral("paint"), paint},
    };
}

// Only reads the style, so the answer holds for the layers present at the time of the call; ask
// again after adding or removing one. The first rule that matches decides, even if later
// neighbours exist too.
map::LayerPosition routeLayerPosition(const map::Style& style,
                                      const std::optional<QString>& journeyPinLayerId) {
    const QStringList ids = style.allLayerIdentifiers();
    if (auto bikeSafety = firstWithPrefix(ids, kBikeSafetyPrefix))
        return map::LayerPosition::above(*bikeSafety);
    if (auto roadLabel = firstWithPrefix(ids, kRoadLabelPrefix))
        return map::LayerPosition::below(*roadLabel);
    // The pin id comes from the caller and may name a layer not in the style, so it is checked
    // before a position is tied to it.
    if (journeyPinLayerId && ids.contains(*journeyPinLayerId))
        return map::LayerPosition::below(*journeyPinLayerId);
    return map::LayerPosition::top();
}

} // namespace orvel
