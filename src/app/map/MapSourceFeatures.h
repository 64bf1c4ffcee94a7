#pragma once

#include "app/model/POIParkingAnnotation.h"
#include "platform/map/Feature.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// The GeoJSON features the parking layers draw, built from the store's parking annotations.

inline const QString kParkingSourceId = QStringLiteral("POIShapeSourceParkingIdentifier");
inline const QString kStopSourceId = QStringLiteral("POIShapeSourceIdentifier");
inline const QString kOnStreetSourceId = QStringLiteral("MyOnStreetSourceIdentifier");

// The pin image name and the price text of an off-street car park: a priced car park ("rate" or
// "rateAndVacancies" with a cost other than -1) shows "rate" and its price, every other one its
// state's pin ("notprovided", "closed") without a label.
struct OffStreetPin {
    QString pinName;
    QString priceText;
};
OffStreetPin offStreetPin(const POIParkingAnnotation& annotation);

// One point feature per off-street car park, in list order, identified by the reuse identifier.
// Every feature carries "cost" (0 for no price); the selected car park (same pointID as
// `selectedPointID`) gets the "_selected" pin, a larger label and a raised label offset.
map::FeatureList offStreetFeatures(const std::vector<std::shared_ptr<POIParkingAnnotation>>& annotations,
                                   const std::optional<QString>& selectedPointID);

// One line (or area) feature per on-street segment with a shape, "onstreet_<pointID>", and for the
// selected segment a pin feature "subOnStreet_<pointID>" right after it.
map::FeatureList onStreetFeatures(const std::vector<std::shared_ptr<POIParkingAnnotation>>& annotations,
                                  const std::optional<QString>& selectedPointID);

// Conversions between the model's coordinates and the map's.
map::LatLng toLatLng(const Coordinate& coordinate);
Coordinate toCoordinate(const map::LatLng& coordinate);

} // namespace orvel
