#pragma once
// The four map styles (public transport and cycling, each light and dark) and the base map data of
// the generated region they draw: land, water, parks, streets with names, rail and tram lines.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace orvel::backend {

struct Region;

// "public-transport-light", "public-transport-dark", "cycling-light", "cycling-dark".
const std::vector<std::string>& mapStyleNames();

// The style document named, or nullopt for an unknown name. Its one source, "region", loads
// `dataUrl` (relative URLs resolve against the style's own URL).
std::optional<nlohmann::json> mapStyle(const std::string& name, const Region& region,
                                       const std::string& dataUrl = "/map/data/region.geojson");

// The base map as a GeoJSON feature collection. Every feature has a "kind": "water", "park",
// "street" (with "class" "major", "minor" or "path", "name" and "lts", the level of traffic stress
// for cycling, 1 to 4) or "rail" (with "mode" "train" or "tram", "name" and "color").
nlohmann::json baseMapData(const Region& region);

} // namespace orvel::backend
