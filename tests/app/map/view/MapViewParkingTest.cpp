// Parking on the map: the clustered car-park source and its layers, the on-street lines and the
// selected segment's pin, the parking repeat rule and taps on parking.
#include "MapViewFixtures.h"

#include "app/common/OrvelStringFormatters.h"
#include "app/kit/OrvelColors.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The camera centre in parkingWorld(). Several tests write the same spot out as -37.81, 144.96.
const map::LatLng kHere{-37.8100, 144.9600};

// Turns the map's asynchronous query into a plain call. The callback writes to a local by
// reference, so the scheduler has to run it before this function returns. A failed query and one
// without hits both give an empty list.
std::vector<map::QueriedFeature> query(MapViewWorld& w, const QRectF& box, const QStringList& layers) {
    std::vector<map::QueriedFeature> found;
    w.view.queryRenderedFeatures(
        box,
        [&](Result<std::vector<map::QueriedFeature>, QString> r) {
            found = r ? r.value() : decltype(found){};
        },
        layers);
    w.scheduler.runUntilIdle();
    return found;
}

// Gives -1 for a layer that is not in the style, so check one index against 0 before comparing
// neighbours.
int indexOf(const QStringList& ids, const QString& id) {
    return static_cast<int>(ids.indexOf(id));
}

// The parking filter on, the camera over kHere, the space above the cards 500.
void parkingWorld(MapViewWorld& w, double zoom) {
    // The style has to be loaded before the filter can draw on it. The camera is set last, after
    // the settle, so that no movement left from loading or from the filter change can override the
    // centre and zoom a test relies on.
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.store->filterActive = FilterPOIType::parking;
    w.settleMap();
    w.view.setCamera({.center = kHere, .zoom = zoom});
}

// Replaces the whole list, as a refetch does, and returns once the map has drawn it.
void publish(MapViewWorld& w, MapStore::ParkingList parking) {
    w.store->pOIParkingAnnotations = std::move(parking);
    w.settleMap();
}

// Calls the feature builder directly, without a map. Each row gives a state, a cost and whether
// the car park is selected, then the pin name, whether a price is shown and the cost written to
// the feature.
TEST(MapViewParkingFeatures, PinNamesLabelsAndCostFollowTheCarParksState) {
    struct Case {
        OffStreetParking state;
        float cost;
        bool selected;
        const char* pin;
        bool priced;
        double costProperty;
    };
    // In the first row a cost of -1 stands for no price: the pin turns from rate to notprovided
    // and the cost is written as 0. A closed car park at 4.0 keeps its cost property but shows no
    // price. In the last row 2.3F widened to double is not 2.3, so the expected value is widened
    // the same way.
    const Case cases[] = {
        {OffStreetParking::rate, -1.0F, false, "notprovided", false, 0.0},
        {OffStreetParking::rate, 3.5F, false, "rate", true, 3.5},
        {OffStreetParking::rateAndVacancies, 2.0F, false, "rate", true, 2.0},
        {OffStreetParking::closed, 4.0F, false, "closed", false, 4.0},
        {OffStreetParking::notprovided, 1.0F, false, "notprovided", false, 1.0},
        {OffStreetParking::rate, 3.0F, true, "rate_selected", true, 3.0},
        {OffStreetParking::closed, 2.3F, true, "closed_selected", false, static_cast<double>(2.3F)},
    };
    for (const Case& c : cases) {
        auto park = carPark("p", -37.8, 144.9, c.cost, c.state);
        const auto features =
            offStreetFeatures({park}, c.selected ? std::optional<QString>(park->pointID) : std::nullopt);
        ASSERT_EQ(features.size(), 1u);
        const QJsonObject p = features[0].properties;
        SCOPED_TRACE(c.pin);
        // Made with the app's own formatter, so the test fixes which states show a price and
        // leaves the format of that price to the formatter.
        const QString priceText =
            c.priced ? OrvelStringFormatters::Output::getPriceString(c.cost) : QString();
        EXPECT_EQ(p.value("type").toString(), c.pin);
        EXPECT_EQ(p.value("note").toString(), priceText);
        EXPECT_EQ(p.value("cost").toDouble(), c.costProperty);
        // Two ids are in play: the selection is given by pointID, while the feature is identified
        // by reuseIdentifier().
        EXPECT_EQ(features[0].identifier.toString(), park->reuseIdentifier());
        EXPECT_EQ(p.value("property-identifier").toString(), "point_of_interest_parking_offstreet");
        if (c.selected) {
            EXPECT_EQ(p.value("offset").toArray(), (QJsonArray{0, -0.3}));
            // Text shorter than four characters gets size 16, longer text 12. The selected closed
            // car park has no text, so its length 0 gives 16.
            EXPECT_EQ(p.value("noteFontSize").toInt(), priceText.size() < 4 ? 16 : 12);
        } else {
            EXPECT_FALSE(p.contains("offset"));
        }
    }
    // All of them in one list twice over (so each look is drawn by two places of other ids and
    // positions), one selected in the middle: every pin carries its own properties, nothing of the
    // pins before it.
    MapStore::ParkingList all;
    // Seven cases make fourteen car parks: p0 and p7 share a look but lie at longitudes 144.90 and
    // 144.97.
    for (std::size_t i = 0; i < 2 * std::size(cases); ++i)
        all.push_back(carPark(QStringLiteral("p%1").arg(i), -37.8, 144.9 + 0.01 * static_cast<double>(i),
                              cases[i % std::size(cases)].cost, cases[i % std::size(cases)].state));
    // Car park 5 is drawn selected, while its double, number 12, has to keep the plain pin.
    const std::size_t selected = 5;
    const auto together = offStreetFeatures(all, all[selected]->pointID);
    ASSERT_EQ(together.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // The expected feature comes from a list of one, where no earlier pin could have left
        // anything behind.
        const auto alone =
            offStreetFeatures({all[i]}, i == selected ? std::optional(all[i]->pointID) : std::nullopt);
        EXPECT_EQ(together[i].properties, alone[0].properties);
        EXPECT_EQ(together[i].identifier, alone[0].identifier);
        EXPECT_EQ(together[i].geometry.parts, alone[0].geometry.parts);
    }
}

// Each street segment carries its own availability and line kind, whatever the segments before it
// carried; the selected one adds its pin after its line.
TEST(MapViewParkingFeatures, StreetSegmentsCarryTheirOwnAvailabilityAndLineKind) {
    // The kind changes every three segments and the multiline flag is set for 1, 5 and 9, which
    // are full, not_provided and vacancies. So each kind occurs with the flag and without it.
    const ParkingAvailabilityType kinds[] = {ParkingAvailabilityType::vacancies,
                                             ParkingAvailabilityType::full,
                                             ParkingAvailabilityType::not_provided};
    MapStore::ParkingList segments;
    for (int i = 0; i < 12; ++i)
        segments.push_back(
            streetSegment(QStringLiteral("s%1").arg(i), -37.8 + 0.001 * i, 144.9, kinds[i % 3], i % 4 == 1));
    // Segment 7 is full (7 % 3 is 1) and not multiline (7 % 4 is 3). Its pin makes thirteen
    // features out of twelve segments.
    const auto features = onStreetFeatures(segments, segments[7]->pointID);
    ASSERT_EQ(features.size(), segments.size() + 1);
    // f counts features and i segments. They agree up to 7; the pin is feature 8, so segment 8 is
    // feature 9.
    std::size_t f = 0;
    for (std::size_t i = 0; i < segments.size(); ++i, ++f) {
        SCOPED_TRACE(i);
        const QString type = toRaw(segments[i]->parkingAvailabilityType);
        EXPECT_EQ(features[f].identifier.toString(), "onstreet_" + segments[i]->pointID);
        // Whole objects are compared, so a property left over from another segment fails the test
        // as well. The selected segment's line keeps the plain type.
        EXPECT_EQ(features[f].properties,
                  (QJsonObject{
                      {"type", type}, {"isMultiline", segments[i]->isMultiline}, {"isInlinePoint", false}}));
        if (i == 7) {
            ++f;
            // The pin of segment 7 is a feature of its own, with type "full_selected" and no
            // isMultiline at all.
            EXPECT_EQ(features[f].identifier.toString(), "subOnStreet_" + segments[i]->pointID);
            EXPECT_EQ(features[f].properties,
                      (QJsonObject{{"type", type + "_selected"}, {"isInlinePoint", true}}));
        }
    }
}

TEST(MapViewParking, SwitchingToParkingDrawsTheClusteredAndStreetLayersInTheirPlaces) {
    MapViewWorld w;
    w.load();
    // A stop and a car park are both selected before the switch, to show that the switch drops the
    // first and keeps the second.
    auto stop = stopAt(PointOfInterestType::bus_stop, "b1", -37.81, 144.96);
    w.store->pointAnnotations = MapStore::PointOfInterestList{stop};
    w.store->selectedAnnotation = stop;
    w.store->selectedParkingAnnotation = carPark("x", -37.8, 144.9);
    w.settleMap();
    w.store->filterActive = FilterPOIType::parking;
    w.settleMap();
    // Parking is drawn over the public transport map, so the map type does not become a third one.
    EXPECT_EQ(w.store->mapType.get(), MapStoreType::publicTransport);
    EXPECT_EQ(w.store->selectedAnnotation.get(), nullptr);
    EXPECT_NE(w.store->selectedParkingAnnotation.get(), nullptr); // parking keeps its selection
    EXPECT_TRUE(w.manager("POIShapeSourceIdentifier").annotations().empty());

    w.store->selectedParkingAnnotation = nullptr;
    publish(w, {carPark("a", -37.81, 144.96),
                streetSegment("s", -37.812, 144.962, ParkingAvailabilityType::full),
                streetSegment("m", -37.813, 144.963, ParkingAvailabilityType::vacancies, true)});
    // The identifiers come in drawing order, bottom first, so index + 1 means directly above.
    const QStringList layers = w.view.style().allLayerIdentifiers();
    const int single = indexOf(layers, kUnclusteredIconLayerId);
    const int circles = indexOf(layers, kClusteredCircleLayerId);
    const int counts = indexOf(layers, kClusteredNumberLayerId);
    ASSERT_GE(single, 0);
    EXPECT_EQ(circles, single + 1);
    EXPECT_EQ(counts, single + 2);
    EXPECT_GT(single, indexOf(layers, "favouriteItem")); // above the style and the annotation layers
    // The street layers sit directly under the first road label, so that road names are drawn over
    // the coloured lines.
    const int lines = indexOf(layers, kOnStreetLineLayerId);
    const int multi = indexOf(layers, kOnStreetMultilineLayerId);
    EXPECT_EQ(multi, lines + 1);
    EXPECT_EQ(indexOf(layers, kInlineIconLayerId), multi + 1);
    EXPECT_EQ(indexOf(layers, "road-label-major"), multi + 2);

    // Back to public transport: both parking sources are emptied.
    w.store->filterActive = FilterPOIType::public_transport;
    w.settleMap();
    // The sources stay in the style and lose just their features, which is why they can be read
    // here without a null check.
    EXPECT_TRUE(w.view.style().source(kParkingSourceId)->data->features.empty());
    EXPECT_TRUE(w.view.style().source(kOnStreetSourceId)->data->features.empty());
    EXPECT_TRUE(w.store->onStreetLayers.empty());
}

TEST(MapViewParking, NearbyCarParksClusterBelowZoom14AndShowTheirPricesAbove) {
    MapViewWorld w;
    parkingWorld(w, 12);
    MapStore::ParkingList parks;
    // A grid of five by five, 0.0004 degrees across (about 45 m from north to south), close enough
    // to become one cluster at zoom 12. Prices run from 1.0 to 1.0 + 0.5 * 24 = 13.0.
    for (int i = 0; i < 25; ++i)
        parks.push_back(carPark(QString::number(i), kHere.latitude + 0.0001 * (i % 5),
                                kHere.longitude + 0.0001 * (i / 5), 1.0F + 0.5F * static_cast<float>(i)));
    // The closed car park is the one at 13.0, and maxVal below is still 13.0: a cluster's price
    // range counts closed places too.
    parks.back()->parkingAvailabilityTypeV2 = OffStreetParking::closed;
    publish(w, parks);

    const QRectF all(0, 0, 400, 800);
    const auto clusters = query(w, all, {kClusteredCircleLayerId});
    ASSERT_EQ(clusters.size(), 1u);
    const map::Feature& cluster = clusters[0].feature;
    EXPECT_EQ(cluster.properties.value("point_count").toInt(), 25);
    EXPECT_DOUBLE_EQ(cluster.properties.value("minVal").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(cluster.properties.value("maxVal").toDouble(), 13.0);
    const auto circleLayer = w.view.style().layer(kClusteredCircleLayerId);
    // Twenty-five points fall in the step that starts at 20; the next test walks through the
    // steps.
    EXPECT_DOUBLE_EQ(circleLayer->number("circle-radius", &cluster, 12), 15.4);
    EXPECT_DOUBLE_EQ(w.view.style().layer(kClusteredNumberLayerId)->number("text-size", &cluster, 12), 16);
    EXPECT_TRUE(query(w, all, {kUnclusteredIconLayerId}).empty());
    // A refetch of the same places at other prices: the cluster drawn is made from the new list.
    MapStore::ParkingList repriced;
    // Ids and positions are as before, so the prices alone tell this list from the first. They now
    // run from 21.0 to 33.0.
    for (int i = 0; i < 25; ++i)
        repriced.push_back(carPark(QString::number(i), kHere.latitude + 0.0001 * (i % 5),
                                   kHere.longitude + 0.0001 * (i / 5), 21.0F + 0.5F * static_cast<float>(i)));
    publish(w, repriced);
    const auto refetched = query(w, all, {kClusteredCircleLayerId});
    ASSERT_EQ(refetched.size(), 1u);
    EXPECT_EQ(refetched[0].feature.properties.value("point_count").toInt(), 25);
    EXPECT_DOUBLE_EQ(refetched[0].feature.properties.value("minVal").toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(refetched[0].feature.properties.value("maxVal").toDouble(), 33.0);
    // Puts the first list back, because the single pins checked below must include a closed one's
    // rule.
    publish(w, parks);
    // A tap on the cluster opens nothing.
    w.controller->handleMapTapped(w.view.coordinateToPoint(kHere));
    w.scheduler.runUntilIdle();
    EXPECT_TRUE(w.sentParking.empty());

    // No centre is given, so the camera stays over kHere. Zoom 14 itself already shows single
    // pins.
    w.view.setCamera({.zoom = 14});
    // Every car park is single now; labels that collide hide their pins, so fewer than 25 show.
    const auto singles = query(w, all, {kUnclusteredIconLayerId});
    EXPECT_FALSE(singles.empty());
    EXPECT_TRUE(query(w, all, {kClusteredCircleLayerId}).empty());
    for (const auto& f : singles) {
        EXPECT_FALSE(f.feature.properties.contains("cluster"));
        const bool closed = f.feature.properties.value("type").toString() == "closed";
        // Compares two truths: the price text is empty exactly when the car park is closed.
        EXPECT_EQ(f.feature.properties.value("note").toString().isEmpty(), closed);
        if (!closed) {
            EXPECT_EQ(f.feature.properties.value("type").toString(), "rate");
        }
    }
}

TEST(MapViewParking, ClusterCirclesAndCountsFollowThePointCount) {
    MapViewWorld w;
    parkingWorld(w, 12);
    // One car park is enough to have the layers made. The clusters below are built by hand, so no
    // thousand car parks are needed.
    publish(w, {carPark("a", -37.81, 144.96)});
    const auto circles = w.view.style().layer(kClusteredCircleLayerId);
    const auto counts = w.view.style().layer(kClusteredNumberLayerId);
    // The pairs stand on both sides of a step: 19 points give radius 14 and 20 give 15.4, which is
    // 14 * 1.1. The text keeps size 16 up to 999 and shrinks to 12 at 1000, where the count gains
    // a fourth digit.
    for (const auto& [points, radius, size] :
         {std::tuple{19, 14.0, 16.0}, std::tuple{20, 15.4, 16.0}, std::tuple{49, 15.4, 16.0},
          std::tuple{50, 16.8, 16.0}, std::tuple{199, 19.6, 16.0}, std::tuple{999, 22.4, 16.0},
          std::tuple{1000, 22.4, 12.0}}) {
        map::Feature cluster;
        cluster.properties = QJsonObject{{"cluster", true}, {"point_count", points}};
        EXPECT_DOUBLE_EQ(circles->number("circle-radius", &cluster, 12), radius) << points;
        EXPECT_DOUBLE_EQ(counts->number("text-size", &cluster, 12), size) << points;
    }
    const auto single = w.view.style().layer(kUnclusteredIconLayerId);
    // A type that has no parking image, here a stop's, falls back to notprovided, and so does a
    // feature without a type.
    for (const auto& [type, image] :
         {std::pair{"rate_selected", "rate_selected"}, std::pair{"bus_stop_favourited", "notprovided"},
          std::pair{"", "notprovided"}}) {
        map::Feature f;
        // The empty string stands for a missing type, so in that row the property is left out, not
        // set to an empty text.
        if (*type)
            f.properties = QJsonObject{{"type", type}};
        EXPECT_EQ(single->string("icon-image", &f, 14), image) << type;
    }
}

TEST(MapViewParking, TappingACarParkSendsItAndSelectionRedrawsItsPinAndTheStreetsTwice) {
    MapViewWorld w;
    parkingWorld(w, 15);
    auto park = carPark("a", kHere.latitude, kHere.longitude, 3.0F);
    // A street segment whose marker sits at the same spot but whose line lies elsewhere.
    auto segment = streetSegment("s", -37.90, 145.10, ParkingAvailabilityType::full);
    // Moves the marker and leaves the line near -37.90, 145.10. The segment also comes first in
    // the list, so a search by marker position would pick it instead of the car park.
    segment->pointAnnotation.point = Coordinate{kHere.latitude, kHere.longitude};
    publish(w, {segment, park});

    // Goes straight to the controller, without the gesture recogniser. The lookup is asynchronous,
    // so the scheduler has to run before the result is read.
    w.controller->handleMapTapped(w.view.coordinateToPoint(kHere));
    w.scheduler.runUntilIdle();
    ASSERT_EQ(w.sentParking.size(), 1u);
    // Compares pointers: the event carries the very object from the store's list, not a copy.
    EXPECT_EQ(w.sentParking[0], park); // by its own id, not by position
    EXPECT_EQ(w.analytics.named, QStringList{"offstreet_poi_tapped"});

    w.store->selectedParkingAnnotation = park;
    // Runs a single turn instead of settling, because settling would run both drawings and they
    // could not be told apart.
    w.scheduler.runTurn();
    const auto feature = sourceFeature(w.view, kParkingSourceId, park->reuseIdentifier());
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->properties.value("type").toString(), "rate_selected");
    // Keeps the first drawing's data alive, so its address cannot be reused and a different
    // pointer below does mean new data.
    const auto firstDrawing = w.view.style().source(kOnStreetSourceId)->data;
    w.scheduler.runTurn();
    EXPECT_NE(w.view.style().source(kOnStreetSourceId)->data, firstDrawing); // drawn again on the next turn
}

TEST(MapViewParking, TappingAStreetSegmentOpensItAndItsPinShowsAboveZoom15) {
    MapViewWorld w;
    parkingWorld(w, 16);
    auto segment = streetSegment("s", kHere.latitude, kHere.longitude, ParkingAvailabilityType::full);
    // The car park lies 0.00002 degrees east, under 2 m away, and the tap falls halfway between
    // the two points, on the segment's line. The car park is listed first, so list order is not
    // what lets the segment win.
    auto park = carPark("a", kHere.latitude, kHere.longitude + 0.00002);
    publish(w, {park, segment});

    // Where a segment and a car park overlap, the segment wins, with no analytics.
    w.controller->handleMapTapped(w.view.coordinateToPoint({kHere.latitude, kHere.longitude + 0.00001}));
    w.scheduler.runUntilIdle();
    ASSERT_EQ(w.sentParking.size(), 1u);
    EXPECT_EQ(w.sentParking[0], segment);
    EXPECT_TRUE(w.analytics.named.isEmpty());

    w.store->selectedParkingAnnotation = segment;
    w.settleMap();
    const auto pin = sourceFeature(w.view, kOnStreetSourceId, "subOnStreet_" + segment->pointID);
    ASSERT_TRUE(pin);
    // The feature's type follows the availability, full, while the image drawn for it is named
    // busy_selected.
    EXPECT_EQ(pin->properties.value("type").toString(), "full_selected");
    EXPECT_EQ(w.view.style().layer(kInlineIconLayerId)->string("icon-image", &*pin, 16), "busy_selected");
    // The limit itself is excluded: the pin shows at 15.5 and is hidden at exactly 15.
    w.view.setCamera({.zoom = 15.5});
    EXPECT_EQ(w.view.style().layerVisibility(kInlineIconLayerId).value(), true);
    w.view.setCamera({.zoom = 15});
    EXPECT_EQ(w.view.style().layerVisibility(kInlineIconLayerId).value(), false);
    // Under public transport the pin layer is left as it is.
    w.store->filterActive = FilterPOIType::public_transport;
    w.settleMap();
    // The layer was hidden at zoom 15 and is expected to be visible again after the switch.
    // Staying visible at zoom 14 then shows that the zoom rule is not applied here, since under
    // parking that zoom would hide it.
    const bool before = w.view.style().layerVisibility(kInlineIconLayerId).value();
    EXPECT_TRUE(before);
    w.view.setCamera({.zoom = 14});
    EXPECT_EQ(w.view.style().layerVisibility(kInlineIconLayerId).value(), before);
}

TEST(MapViewParking, OnlyASingleTapLooksForParkingAndOnlyWhereItWas) {
    MapViewWorld w;
    parkingWorld(w, 15);
    auto park = carPark("a", kHere.latitude, kHere.longitude);
    publish(w, {park});
    const QPointF onPark = w.view.coordinateToPoint(kHere);
    // This tap goes through the view's recogniser, unlike the direct calls elsewhere. The clock
    // then moves on 400 ms, so that a recogniser waiting for a second tap can report this one as
    // single.
    w.view.gestureRecognizer().press(onPark);
    w.view.gestureRecognizer().release(onPark);
    w.scheduler.advanceBy(400ms);
    w.scheduler.runUntilIdle();
    ASSERT_EQ(w.sentParking.size(), 1u);

    // A pan or a pinch ending later does not look again at the old tap point.
    for (map::GestureType type : {map::GestureType::Pan, map::GestureType::Pinch, map::GestureType::Rotate})
        w.controller->gestureManagerDidEnd(type, true);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.sentParking.size(), 1u);
    // There is no new press: the end of a single tap looks again at the point of the last one,
    // which is why the same car park is sent a second time.
    w.controller->gestureManagerDidEnd(map::GestureType::SingleTap, false);
    w.scheduler.runUntilIdle();
    EXPECT_EQ(w.sentParking.size(), 2u);
}

TEST(MapViewParking, AListIsRedrawnWheneverWhatItDrawsChanged) {
    MapViewWorld w;
    parkingWorld(w, 15);
    publish(w, {carPark("a", -37.81, 144.96, 3.5F), carPark("b", -37.82, 144.97, 2.0F)});
    // The same places, the first price unchanged, but the second place has closed meanwhile.
    publish(w, {carPark("a", -37.81, 144.96, 3.5F),
                carPark("b", -37.82, 144.97, 2.0F, OffStreetParking::closed)});
    // The car park built for the lookup has the default price and state. It still finds the closed
    // one, as the identifier depends on neither.
    EXPECT_EQ(sourceFeature(w.view, kParkingSourceId, carPark("b", -37.82, 144.97)->reuseIdentifier())
                  ->properties.value("type")
                  .toString(),
              "closed");
    // The same places drawing the same pins: nothing to redraw.
    const auto drawn = w.view.style().source(kParkingSourceId)->data;
    // The list is also turned round, so a change of order alone must not count as a change.
    publish(w, {carPark("b", -37.82, 144.97, 2.0F, OffStreetParking::closed),
                carPark("a", -37.81, 144.96, 3.5F)});
    EXPECT_EQ(w.view.style().source(kParkingSourceId)->data, drawn);
    // As many places, but the first is another one: drawn afresh (and the one it replaced is gone).
    publish(w, {carPark("c", -37.83, 144.98, 2.0F, OffStreetParking::closed),
                carPark("a", -37.81, 144.96, 3.5F)});
    EXPECT_NE(w.view.style().source(kParkingSourceId)->data, drawn);
    EXPECT_TRUE(sourceFeature(w.view, kParkingSourceId, carPark("c", -37.83, 144.98)->reuseIdentifier()));
    EXPECT_FALSE(sourceFeature(w.view, kParkingSourceId, carPark("b", -37.82, 144.97)->reuseIdentifier()));
}

// A refetch's previous places and the map data made from them outlive the frame that draws the
// new list, and are freed on the next turn of the event loop, not kept.
TEST(MapViewParking, AReplacedListIsFreedOnTheTurnAfterTheFrameThatDrawsTheNewOne) {
    MapViewWorld w;
    parkingWorld(w, 15);
    // Weak pointers watch the objects without keeping them alive; a shared pointer held by the
    // test would make the checks below fail.
    std::weak_ptr<POIParkingAnnotation> oldPark, oldSegment;
    std::weak_ptr<const map::SourceData> oldPins;
    {
        // The list lives in its own block and is moved into the store, so the test holds no
        // reference once the block ends.
        MapStore::ParkingList first{carPark("a", -37.8101, 144.9601, 3.5F),
                                    streetSegment("1", -37.8102, 144.9602, ParkingAvailabilityType::full)};
        oldPark = first[0];
        oldSegment = first[1];
        publish(w, std::move(first));
    }
    // Draws the first list and lets the event loop turn once, so that nothing is left waiting from
    // the setup when the replacement begins.
    ASSERT_FALSE(w.view.renderStatic().isNull());
    QCoreApplication::processEvents();
    oldPins = w.view.style().source(kParkingSourceId)->data;
    EXPECT_FALSE(oldPark.expired()); // still drawn

    publish(w, {carPark("b", -37.8103, 144.9603, 2.0F),
                streetSegment("2", -37.8104, 144.9604, ParkingAvailabilityType::vacancies)});
    // Publishing settles the scheduler but draws no frame, so the old list must still be there.
    EXPECT_FALSE(oldPark.expired() || oldSegment.expired() || oldPins.expired());
    const QImage frame = w.view.renderStatic();
    ASSERT_FALSE(frame.isNull());
    EXPECT_FALSE(oldPark.expired() || oldPins.expired()); // the frame is not kept waiting for them
    // The release waits for the Qt event loop, not for the virtual clock, so running the scheduler
    // would not bring it about.
    QCoreApplication::processEvents();
    EXPECT_TRUE(oldPark.expired());
    EXPECT_TRUE(oldSegment.expired());
    EXPECT_TRUE(oldPins.expired());
    // What is drawn is the new list, its pin tappable at its place.
    const auto pins =
        query(w, QRectF(w.view.coordinateToPoint({-37.8103, 144.9603}) - QPointF(30, 30), QSizeF(60, 60)),
              {kUnclusteredIconLayerId});
    ASSERT_EQ(pins.size(), 1u);
    // This car park is built just for its id, "off_street_b"; the position 0, 0 plays no part.
    EXPECT_EQ(pins[0].feature.properties.value("id").toString(), carPark("b", 0, 0)->pointID);
}

TEST(MapViewParking, TheStreetLayersDrawOnlyTheLatestList) {
    MapViewWorld w;
    parkingWorld(w, 15);
    publish(w, {streetSegment("1", -37.81, 144.96, ParkingAvailabilityType::full),
                streetSegment("2", -37.82, 144.97, ParkingAvailabilityType::vacancies)});
    // The store keeps one entry per segment drawn, so the count has to fall from two to one with
    // the next list, not grow to three.
    EXPECT_EQ(w.store->onStreetLayers.size(), 2u);
    publish(w, {streetSegment("3", -37.83, 144.98, ParkingAvailabilityType::not_provided)});
    ASSERT_EQ(w.store->onStreetLayers.size(), 1u);
    EXPECT_EQ(w.store->onStreetLayers[0]->pointID, "on_street_3");
    EXPECT_EQ(w.view.style().source(kOnStreetSourceId)->data->features.size(), 1u);
    // Redrawn twice in a row: one layer of each kind.
    w.controller->reloadPOIParking();
    w.controller->reloadPOIParking();
    w.scheduler.runUntilIdle();
    const QStringList layers = w.view.style().allLayerIdentifiers();
    for (const QString& id : {kOnStreetLineLayerId, kOnStreetMultilineLayerId, kInlineIconLayerId})
        EXPECT_EQ(layers.count(id), 1) << id.toStdString();
}

TEST(MapViewParking, StreetLinesAreColouredByAvailabilityAndWidenWithZoom) {
    MapViewWorld w;
    parkingWorld(w, 15);
    publish(w, {streetSegment("1", -37.81, 144.96, ParkingAvailabilityType::full)});
    const auto single = w.view.style().layer(kOnStreetLineLayerId);
    const auto multi = w.view.style().layer(kOnStreetMultilineLayerId);
    // Between zoom 14 and 18 the width grows by 2 per level, from 4 through 8 to 12, and it is
    // flat outside that range. Multiline segments stay at 4 throughout.
    for (const auto& [zoom, width] : {std::pair{12.0, 4.0}, std::pair{14.0, 4.0}, std::pair{16.0, 8.0},
                                      std::pair{18.0, 12.0}, std::pair{20.0, 12.0}}) {
        // No feature is passed, as the width depends on the zoom alone.
        EXPECT_DOUBLE_EQ(single->number("line-width", nullptr, zoom), width) << zoom;
        EXPECT_DOUBLE_EQ(multi->number("line-width", nullptr, zoom), 4.0) << zoom;
    }
    // Evaluates the line colour for a feature made of nothing but the given properties, so a
    // missing type can be tried too.
    const auto colourOf = [&](const QJsonObject& properties) {
        map::Feature f;
        f.properties = properties;
        return single->color("line-color", &f, 15);
    };
    // The light variants are expected here. The checks compare rgb(), which leaves the opacity
    // out.
    const QColor busy = kit::OrvelColors::named(QStringLiteral("busy"))->light;
    const QColor notProvided = kit::OrvelColors::named(QStringLiteral("not_provided"))->light;
    EXPECT_EQ(colourOf({{"type", "full"}}).rgb(), busy.rgb());
    EXPECT_EQ(colourOf({{"type", "vacancies"}}).rgb(),
              kit::OrvelColors::named(QStringLiteral("availability_likely"))->light.rgb());
    // An unknown type and a missing one both take the not_provided colour.
    EXPECT_EQ(colourOf({{"type", "other"}}).rgb(), notProvided.rgb());
    EXPECT_EQ(colourOf({}).rgb(), notProvided.rgb());
    // A segment without its flags is drawn by neither line layer.
    map::Feature bare;
    // Has a type but neither isMultiline nor isInlinePoint, the flags that the feature builder
    // writes on every line.
    bare.properties = QJsonObject{{"type", "full"}};
    EXPECT_FALSE(single->passesFilter(bare, 15));
    EXPECT_FALSE(multi->passesFilter(bare, 15));
}

} // namespace
} // namespace orvel::test
