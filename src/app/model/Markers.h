#pragma once

// Empty markers of the kinds a model type belongs to. Nothing reads a member through them; they
// record which types are what.
namespace orvel {

// A type that serves as the properties of a map feature: the stop and the parking details record.
struct GeoJSONProperty {};

// The stop's properties (PointOfInterest).
struct BasePointOfInterest : GeoJSONProperty {};

// The parking place's details record (POIParking).
struct BasePOIParking : GeoJSONProperty {};

// A departure from a stop: a stop's scheduled departure and the boarding details of a journey leg.
struct Departure {};

} // namespace orvel
