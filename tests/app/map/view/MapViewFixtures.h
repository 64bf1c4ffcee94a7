/*
 * Gives a test one ready-made world: the constructor writes four small style files to a temporary
 * directory, points the API at it, and joins a controller to a headless map view, the store and a
 * location service. A test calls load() before it looks at the map, then changes the store and
 * calls settleMap(), which runs the pending work in virtual time. What the controller reports
 * leaves through the subjects and ends up in the recording vectors. The free functions after the
 * struct build stops, parking and places, and read back what a map source holds.
 */
#pragma once
// The map view controller on a real MapView (400 x 800, headless) over the map store's test world:
// virtual time, hand-answered data, styles served from files, a location service set by hand and
// the card events recorded.
#include "RecordingAnalytics.h"
#include "app/map/store/MapStoreFixtures.h"

#include "app/backend/OrvelApi.h"
#include "app/common/AnalyticsUseCase.h"
#include "app/common/DebugLog.h"
#include "app/common/OrvelLocationManager.h"
#include "app/map/MapLayerBuilders.h"
#include "app/map/MapSourceFeatures.h"
#include "app/map/MapViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/FixedLocationSource.h"
#include "platform/location/LocationManager.h"
#include "platform/map/MapView.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// A statically linked QML plugin has to be named in the program, or the import of Orvel.Kit below
// finds nothing. The macro declares a function of the global namespace, so it stays outside
// orvel::test.
Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

namespace orvel::test {

// The kit's clearance between the window's top edge and a card's back button, as the map screen
// hands it to the map (Defaults.topEdgeClearance); -1 when the kit cannot be read.
inline double kitTopEdgeClearance() {
    // Computed once per process, since starting a QML engine for each world would be slow. The
    // engine, component and object die at the end of the lambda, in reverse order of declaration,
    // so just the plain number leaves it.
    static const double clearance = [] {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Orvel.Kit\n"
                          "QtObject { readonly property real clearance: Defaults.topEdgeClearance }",
                          QUrl());
        // create() returns null when the document does not compile, for example because the import
        // fails, and that null becomes the -1.
        const std::unique_ptr<QObject> object(component.create());
        return object ? object->property("clearance").toDouble() : -1.0;
    }();
    return clearance;
}

// A small style: a background, an empty base source and two road-label layers; the cycling styles
// also carry two bike-safety layers below the labels.
inline QByteArray styleDocument(const QString& name, bool cycling) {
    // The array order is the drawing order, bottom first. A cycling style gives background,
    // bike-safety-low, bike-safety-high, road-label-major, road-label-minor; the others go
    // straight from background to the labels.
    QJsonArray layers{QJsonObject{{"id", "background"}, {"type", "background"}}};
    if (cycling) {
        layers.append(QJsonObject{{"id", "bike-safety-low"}, {"type", "line"}, {"source", "base"}});
        layers.append(QJsonObject{{"id", "bike-safety-high"}, {"type", "line"}, {"source", "base"}});
    }
    layers.append(QJsonObject{{"id", "road-label-major"}, {"type", "symbol"}, {"source", "base"}});
    layers.append(QJsonObject{{"id", "road-label-minor"}, {"type", "symbol"}, {"source", "base"}});
    // The layers above name the source "base", so it has to exist. Its data stands inline and is
    // empty, so these layers draw nothing and ask for no further file.
    const QJsonObject style{
        {"version", 8},
        {"name", name},
        {"sources", QJsonObject{{"base", QJsonObject{{"type", "geojson"},
                                                     {"data", QJsonObject{{"type", "FeatureCollection"},
                                                                          {"features", QJsonArray{}}}}}}}},
        {"layers", layers}};
    return QJsonDocument(style).toJson(QJsonDocument::Compact);
}

// The scheduler, store, location and favourites come from the base class, so they exist before the
// members here are made and outlive them.
struct MapViewWorld : MapStoreWorld {
    explicit MapViewWorld(const QString& flavour = QStringLiteral("orvel"))
        : MapStoreWorld(true, flavour) {
        // QFile does not create directories, so the path has to be there before the styles are
        // written.
        QDir(styleDir.path()).mkpath(QStringLiteral("map/styles"));
        for (const char* name :
             {"public-transport-light", "public-transport-dark", "cycling-light", "cycling-dark"}) {
            QFile file(styleDir.filePath(QStringLiteral("map/styles/%1.json").arg(QLatin1String(name))));
            if (file.open(QIODevice::WriteOnly))
                file.write(styleDocument(QLatin1String(name), QByteArray(name).startsWith("cycling")));
        }
        OrvelApi::setOriginForTesting(QUrl::fromLocalFile(styleDir.path()).toString());

        // The traveller's position comes only from setUser(): the map's request for consent
        // stays unanswered, so the device source never starts.
        authorization.setPolicy(
            [](LocationAuthorization::Request) { return AuthorizationStatus::NotDetermined; });
        // The view gets the scheduler before anything is loaded, so its work runs in virtual time.
        // With a pixel ratio of 1, view points and image pixels are the same.
        view.setScheduler(scheduler);
        view.setSize({400, 800});
        view.setPixelRatio(1);
        // The controller is handed the addresses of analytics and notifications, so both must
        // outlive it.
        controller =
            std::make_unique<MapViewController>(scheduler, locationManager, &analytics, &notifications);
        controller->setTopEdgeClearance(kitTopEdgeClearance());
        controller->setStore(store.get());
        controller->setAppFlavour(flavour);
        // The lambdas read the favourites when they are called, so a test may change them after
        // the world is built.
        controller->setFavouritesSource({[this] { return favourites.favouritePOIItems.get(); },
                                         [this] { return favourites.favouriteItems.get(); }});
        MapViewControllerEvents events;
        // The controller sends on these subjects and the sinks below listen on the same ones.
        // Everything is joined before load(), because a passthrough subject does not replay what
        // was sent earlier.
        events.selectedPointOfInterestAnnotation = stopTaps;
        events.selectedPOIParkingAnnotation = parkingTaps;
        events.selectedPinOnMapAnnotation = pinTaps;
        events.selectedFavouriteItemAnnotation = favouriteTaps;
        events.mapRegionChanging = regionChanging;
        events.mapLoadingError = loadingErrors;
        controller->setEvents(std::move(events));
        // The sinks capture this, so a world must stay where it was built. Dropping a token would
        // end its subscription, hence the vector that keeps them.
        tokens.push_back(stopTaps.sink([this](const auto& s) { sentStops.push_back(s); }));
        tokens.push_back(parkingTaps.sink([this](const auto& p) { sentParking.push_back(p); }));
        tokens.push_back(pinTaps.sink([this](const PinOnMapRequest& r) { sentPins.push_back(r); }));
        tokens.push_back(favouriteTaps.sink([this](const auto& f) { sentFavourites.push_back(f); }));
        tokens.push_back(regionChanging.sink([this](const Unit&) { ++regionChanges; }));
        // Records whether an error came with the event: true for an error, false for an empty
        // event, and no entry when nothing was sent.
        tokens.push_back(loadingErrors.sink(
            [this](const std::optional<AnyError>& e) { loadingErrorEvents.push_back(e.has_value()); }));
    }
    // The controller goes first, while everything it uses is still there. By member order alone,
    // the subjects, tokens and recording vectors declared after it would be destroyed before it.
    // The origin is then reset, so that the next test does not read from a removed directory.
    ~MapViewWorld() {
        controller.reset();
        OrvelApi::setOriginForTesting(std::nullopt);
    }

    // Sets the map up and lets its style load.
    void load() {
        controller->viewDidLoad(view);
        settleMap();
    }
    // Lets every pending delivery, load and animation finish.
    void settleMap() {
        // The first run delivers what is due, the two seconds carry timers and animations to their
        // end, and the second run delivers what those set off.
        scheduler.runUntilIdle();
        scheduler.advanceBy(std::chrono::seconds(2));
        scheduler.runUntilIdle();
    }

    // The traveller's position, for the store and the map's location service alike.
    void setUser(double latitude, double longitude) {
        // The store listens to this subject, while the map is told through the location service,
        // so both have to be fed or they would disagree about the position.
        location.location.send(Coordinate{latitude, longitude});
        Location fix;
        fix.latitude = latitude;
        fix.longitude = longitude;
        // Calls the service's delegate method by hand, as a location source would. The span looks
        // at the local fix and is valid only during this call.
        locationManager.locationManagerDidUpdateLocations(locationManager.coreLocationManager(),
                                                          std::span<const Location>(&fix, 1));
    }

    // The pointer is followed unchecked, so the id must name a manager that exists, which means
    // after load().
    map::PointAnnotationManager& manager(const QString& id) { return *view.annotationManager(id); }
    // Returns null when no annotation has the id. Use the pointer before the map is next redrawn,
    // as a redraw may replace the annotations.
    const map::PointAnnotation* annotation(const QString& managerId, const QString& id) {
        for (const auto& a : manager(managerId).annotations())
            if (a.id == id)
                return &a;
        return nullptr;
    }
    map::LatLng centre() const { return view.cameraState().center; }

    // Declared ahead of the view and controller, so the directory is removed after both are gone.
    QTemporaryDir styleDir;
    ScopedPrintCapture printed;
    // Holds the controller's own events, so a test can compare the whole list without the location
    // service's events mixed in.
    RecordingAnalytics analytics;
    RecordingAnalytics locationAnalytics; // the location service's on/off events
    NotificationCenter notifications;
    LocationAuthorization authorization;
    // Its initialiser uses authorization and locationAnalytics, which therefore have to stay
    // declared above it.
    OrvelLocationManager locationManager{
        std::make_unique<LocationManager>(std::make_shared<FixedLocationSource>(scheduler, Location{}),
                                          authorization),
        &locationAnalytics};
    map::MapView view;
    std::unique_ptr<MapViewController> controller;

    rx::PassthroughSubject<std::shared_ptr<PointOfInterestAnnotation>> stopTaps;
    rx::PassthroughSubject<std::shared_ptr<POIParkingAnnotation>> parkingTaps;
    rx::PassthroughSubject<PinOnMapRequest> pinTaps;
    rx::PassthroughSubject<std::shared_ptr<FavouriteItemAnnotation>> favouriteTaps;
    rx::PassthroughSubject<Unit> regionChanging;
    rx::PassthroughSubject<std::optional<AnyError>> loadingErrors;
    std::vector<rx::AnyCancellable> tokens;
    std::vector<std::shared_ptr<PointOfInterestAnnotation>> sentStops;
    std::vector<std::shared_ptr<POIParkingAnnotation>> sentParking;
    std::vector<PinOnMapRequest> sentPins;
    std::vector<std::shared_ptr<FavouriteItemAnnotation>> sentFavourites;
    int regionChanges = 0;
    std::vector<bool> loadingErrorEvents;
};

inline std::shared_ptr<PointOfInterestAnnotation> stopAt(PointOfInterestType type, const QString& id,
                                                         double latitude, double longitude) {
    auto stop = std::make_shared<PointOfInterestAnnotation>(type, id);
    stop->pointAnnotation.point = Coordinate{latitude, longitude};
    return stop;
}

// Has an id and a type but no position, unlike stopAt().
inline PointOfInterest favouriteStop(const QString& id,
                                     PointOfInterestType type = PointOfInterestType::bus_stop) {
    PointOfInterest stop;
    stop.id = id;
    stop.type = type;
    return stop;
}

// An id "a" becomes "off_street_a", both as the point's id and as its annotation's. Two calls with
// one id give separate objects for the same place, which lets a test find a drawn pin by building
// a second car park.
inline std::shared_ptr<POIParkingAnnotation> carPark(const QString& id, double latitude, double longitude,
                                                     float cost = 3.5F,
                                                     OffStreetParking state = OffStreetParking::rate) {
    auto park = std::make_shared<POIParkingAnnotation>(POIParkingType::off_street,
                                                       QStringLiteral("off_street_") + id);
    park->pointAnnotation.id = QStringLiteral("off_street_") + id;
    park->pointAnnotation.point = Coordinate{latitude, longitude};
    park->cost = cost;
    park->parkingAvailabilityTypeV2 = state;
    return park;
}

// An on-street segment along a short east-west line through the point.
inline std::shared_ptr<POIParkingAnnotation> streetSegment(const QString& id, double latitude,
                                                           double longitude,
                                                           ParkingAvailabilityType availability,
                                                           bool multiline = false) {
    auto segment =
        std::make_shared<POIParkingAnnotation>(POIParkingType::on_street, QStringLiteral("on_street_") + id);
    segment->pointAnnotation.id = QStringLiteral("on_street_") + id;
    segment->pointAnnotation.point = Coordinate{latitude, longitude};
    segment->parkingAvailabilityType = availability;
    segment->isMultiline = multiline;
    // The line reaches 0.001 degrees to either side, about 176 m in all at latitude -37.8. It has
    // one part even when multiline is set, and it does not follow the marker if a test moves
    // pointAnnotation.point later.
    segment->multiPolygonPoints = std::vector<std::vector<Coordinate>>{
        {Coordinate{latitude, longitude - 0.001}, Coordinate{latitude, longitude + 0.001}}};
    return segment;
}

inline std::shared_ptr<const LocationSearchResult> place(const QString& id, double latitude,
                                                         double longitude) {
    return std::make_shared<DestinationResult>(id, Geometry::fromPosition(latitude, longitude),
                                               QStringLiteral("Place"), std::nullopt, std::nullopt);
}

// Properties of a source's feature by its identifier.
inline std::optional<map::Feature> sourceFeature(map::MapView& view, const QString& sourceId,
                                                 const QString& id) {
    // A missing source, a source without data and an unknown identifier all give nullopt. The
    // feature is returned as a copy, so it stays valid after the source is redrawn.
    const auto source = view.style().source(sourceId);
    if (!source || !source->data)
        return std::nullopt;
    for (const auto& f : source->data->features)
        if (f.identifier.toString() == id)
            return f;
    return std::nullopt;
}

} // namespace orvel::test
