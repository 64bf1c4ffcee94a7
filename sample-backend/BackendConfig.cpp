/*
 * Answers the app's launch configuration as one JSON document. The version limits and the denylist
 * come from the options the backend was started with, the feedback reasons from a shared table,
 * and the other settings are fixed here. The flavour asked for has to be a known one, but it
 * changes nothing except the id.
 */
#include "BackendImpl.h"

namespace orvel::backend {

void Backend::Impl::appConfig(const Request& req, Response& res) {
    const std::string flavour = param(req, "flavour");
    // Refused before the document is built, because the name becomes part of its id: pell gives
    // sample-pell.
    if (!flavourCentre(flavour))
        badRequest("Unknown flavour '" + flavour + "': use orvel, zelvi or pell.");
    // Made an array explicitly, as a default json value is null and would be sent as null if the
    // table had no rows.
    json reasons = json::array();
    for (const auto& r : kReasonCodes)
        reasons.push_back({{"code", r[0]}, {"codeDescription", r[1]}});
    json doc = {{"ios",
                 {{"currentVersion", options.currentVersion},
                  {"minVersion", options.minVersion},
                  {"denylist", options.denylist}}},
                {"defaultZoomLevel", 14.0},
                {"minimumPollingIntervalSec", 30},
                {"searchPaddingPercent", 0.7},
                {"requeryPaddingTolerancePercent", 0.7},
                {"gpsUpdateIntervalSec", 5.0},
                {"gpsUpdateDistanceMeters", 5.0},
                {"id", "sample-" + flavour},
                {"features",
                 {{"turnByTurn",
                   {{"zoom", 17.0},
                    {"tilt", 45.0},
                    {"zoomInitial", 16.0},
                    {"tiltInitial", 30.0},
                    {"destinationCompleteMeters", 30.0},
                    {"reroutingDeviationMeters", 30.0},
                    {"announcementDistanceMeters", 10.0},
                    {"stepCompleteRangeMeters", 10.0},
                    {"feedback", {{"reasonCodes", reasons}}},
                    {"positionRecordingIntervalSec", 15.0},
                    {"positionRecordingBatchIntervalSec", 60.0}}},
                  {"parking", json::object()},
                  {"favourites", json::object()},
                  {"offersAndDiscounts", json::object()}}}};
    sendJson(res, doc);
}

} // namespace orvel::backend
