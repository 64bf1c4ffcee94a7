#pragma once

#include "app/model/PointAnnotations.h"
#include "platform/map/Style.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace orvel {

// The style layers the map adds at run time: clustered car parks, on-street parking lines and
// their selected pin, and journey route lines. Each builder reports failures as debug lines and
// leaves the style as it was for the step that failed.

inline const QString kUnclusteredIconLayerId = QStringLiteral("POIUnclusteredIconParkingIdentifier");
inline const QString kClusteredCircleLayerId = QStringLiteral("POIClusteredCircleParkingIdentifier");
inline const QString kClusteredNumberLayerId = QStringLiteral("POIClusteredNumberParkingIdentifier");
inline const QString kOnStreetLineLayerId = QStringLiteral("ONStreetLineIdentifier");
inline const QString kOnStreetMultilineLayerId = QStringLiteral("ONStreetMultilineIdentifier");
inline const QString kInlineIconLayerId = QStringLiteral("inlineIconLayer");

// Identifiers of the clustered point source and its layers; without `isParking` the same names
// without "Parking".
QString clusteredSourceId(bool isParking);
QString unclusteredIconLayerId(bool isParking);
QString clusteredCircleLayerId(bool isParking);
QString clusteredNumberLayerId(bool isParking);

// {"minVal": ["min", ["get", "cost"]], "maxVal": ["max", ["get", "cost"]]}
const QJsonObject& clusterPropertiesDictionary();

// Creates the clustered source (radius 28, clusters up to zoom 13, least and greatest "cost" per
// cluster) and, when that worked, its three layers on top: single points, cluster circles,
// cluster counts. A refused source adds no layer, so the next delivery tries everything again.
void configMapSource(map::Style& style, const map::FeatureList& features, bool isParking,
                     bool darkAppearance);
void configUnclusteredIcon(map::Style& style, const QString& sourceID, bool isParking);
void configClusteredIcon(map::Style& style, const QString& sourceID, bool isParking, bool darkAppearance);
// The single-point icon: the image named by "type" for the 19 known names, else "notprovided".
QJsonValue unClustedIconExpName();

// The on-street line colour by availability "type".
QJsonValue streetColor(bool darkAppearance);
// (Re)builds one on-street line layer below the first route line (else the first road label,
// else on top). An old layer that cannot be removed stays as it was.
void configStreetLineLayer(map::Style& style, const QString& sourceID, bool isMultiline, bool darkAppearance);
// (Re)builds the selected-segment pin layer right above the last on-street line layer; with no
// such layer there is no pin layer.
void configInLineIcon(map::Style& style, const QString& sourceID);

// A line width that grows linearly with the zoom: `w1` at zoom `z1` to `w2` at zoom `z2`.
QJsonArray linearZoomWidth(double z1, double w1, double z2, double w2);
// A line layer over the source of the same id: round caps and joins, `color` (a style colour
// text), `width` (a number or an expression) and, when given, a dash pattern.
QJsonObject lineLayer(const QString& id, const QJsonValue& width, const QString& color,
                      const std::optional<QJsonArray>& dash);
// The line layer of one journey leg: its colour, round caps and joins, a width that grows with
// zoom (constant 8 for cycling legs on a cycling map), and a dash for walking legs.
QJsonObject routeLineLayer(const PolylineRoute& route, bool cyclingMap);
// Where a route layer goes: above the first "bike-safety" layer, else below the first
// "road-label" layer, else below the journey-end pins' layer, else on top.
map::LayerPosition routeLayerPosition(const map::Style& style,
                                      const std::optional<QString>& journeyPinLayerId);

// "rgba(r, g, b, a)" of a colour, the form style documents take.
QString styleColorText(const QColor& color);

} // namespace orvel
