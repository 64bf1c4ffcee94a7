#pragma once

#include "app/model/LocationSearchResult.h"
#include "app/model/PointOfInterest.h"

#include <QByteArray>

#include <vector>

namespace orvel {

// A feature: its properties, read with their own reader, and its point. Here the properties are
// always a stop.
template <class Properties>
struct GeoJSONFeature {
    Properties properties;
    Geometry geometry;
};

namespace GeoJSONDecoder {

// The first feature of a stop-details collection; it must be a "point_of_interest".
json::Decoded<GeoJSONFeature<PointOfInterest>> decodePointOfInterest(const QByteArray& body);

// Every feature of a place collection that decodes, in order; a bad feature is skipped with the
// log line "Failed to decode feature : <feature>". Fails only when the body as a whole is unusable.
json::Decoded<std::vector<DestinationResult>> decodeSearchDestinationResults(const QByteArray& body);

} // namespace GeoJSONDecoder
} // namespace orvel
