#pragma once

namespace orvel {

class DepartureTimetableDataSource;
class PointOfInterestDetailsDataSource;
class ScheduledDeparturesDataSource;

// The backend operations a stop card works with, each named on its own: the stop's details, its
// departures and the timetables of its runs. The app passes its backend client for all three.
struct StopDataSources {
    PointOfInterestDetailsDataSource& details;
    ScheduledDeparturesDataSource& departures;
    DepartureTimetableDataSource& timetables;
};

} // namespace orvel
