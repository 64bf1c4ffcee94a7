/*
 * Builds the table that pairs each reader's name with a function feeding it raw bytes. The entries
 * are lambdas without captures, so they convert to the plain function pointer in Reader, and they
 * discard what was decoded.
 */
#include "ModelReaders.h"

#include "app/model/Departures.h"
#include "app/model/Favourites.h"
#include "app/model/GeoJSONDecoder.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/POIParkingAnnotation.h"

namespace orvel::fuzz {

const std::vector<Reader>& modelReaders() {
    // Built on the first call and kept until the process ends, so a caller may hold a pointer to
    // an entry.
    static const std::vector<Reader> readers{
        {"stop_details", [](const QByteArray& b) { (void)GeoJSONDecoder::decodePointOfInterest(b); }},
        {"place_results",
         [](const QByteArray& b) { (void)GeoJSONDecoder::decodeSearchDestinationResults(b); }},
        {"journeys", [](const QByteArray& b) { (void)decodeJourneyRoutes(b); }},
        {"parking_details", [](const QByteArray& b) { (void)decodePOIParking(b); }},
        {"stops", [](const QByteArray& b) { (void)PointOfInterestAnnotation::pointAnnotationsFromData(b); }},
        {"parking_areas",
         [](const QByteArray& b) {
             // This reader needs more than the bytes. The fixed one-degree square and the window
             // from 10:00 to 11:30 (5400 seconds) make an input behave the same on each run.
             const QDateTime start(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
             const std::vector<QPointF> polygon{{-38, 144}, {-37, 144}, {-37, 145}, {-38, 145}};
             (void)POIParkingAnnotation::pOIParkingFromData(b, polygon, start, start.addSecs(5400), start);
         }},
        {"timetable", [](const QByteArray& b) { (void)decodeDepartureTimetable(b); }},
        {"departures", [](const QByteArray& b) { (void)decodeScheduledDepartures(b); }},
        {"favourites", [](const QByteArray& b) { (void)decodeFavouritableResults(b); }},
    };
    return readers;
}

} // namespace orvel::fuzz
