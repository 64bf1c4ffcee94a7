// A trip on the map: one line per leg placed in the style's stack, the two end pins framed, and
// everything gone again when the trip closes.
#include "MapViewFixtures.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

PolylineRoute leg(int id, JourneyLegType type, const char* colour, double latitude) {
    PolylineRoute route;
    route.id = id;
    route.type = type;
    route.lineColor = QColor(colour);
    route.coordinates = {Coordinate{latitude, 144.95}, Coordinate{latitude - 0.01, 144.96}};
    return route;
}

// The foot of the cards' back button: the kit's top-edge clearance and the button's 38.
double backButtonFoot() {
    return kitTopEdgeClearance() + 38;
}

QStringList polylineLayers(MapViewWorld& w) {
    QStringList out;
    for (const QString& id : w.view.style().allLayerIdentifiers())
        if (id.startsWith("polyline"))
            out << id;
    return out;
}

TEST(MapViewTrip, ATripDrawsOneLinePerLegBelowTheLabelsAndFramesItsEnds) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.store->selectedSearchResult = place("r", -37.9, 145.0);
    w.settleMap();
    const std::vector<PolylineRoute> legs{leg(1, JourneyLegType::walk, "#2266AA", -37.80),
                                          leg(2, JourneyLegType::bus, "#CC2200", -37.81),
                                          leg(3, JourneyLegType::walk, "#2266AA", -37.82),
                                          PolylineRoute{4, {}, QColor("#000000"), JourneyLegType::tram}};
    w.store->polylineRoutes = legs;
    w.store->fromToCoordinates =
        FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.83, 144.97)};
    w.scheduler.runUntilIdle(); // no animation: framed at once

    const QStringList layers = w.view.style().allLayerIdentifiers();
    const QStringList expected{legs[0].reuseIdentifier(), legs[1].reuseIdentifier(),
                               legs[2].reuseIdentifier()};
    EXPECT_EQ(polylineLayers(w), expected); // each below the first road label: later legs on top
    EXPECT_EQ(layers.indexOf(expected.last()) + 1, layers.indexOf("road-label-major"));
    for (const QString& id : expected)
        EXPECT_TRUE(w.view.style().sourceExists(id));
    EXPECT_FALSE(w.view.style().sourceExists(legs[3].reuseIdentifier())); // no coordinates, nothing drawn

    const auto walk = w.view.style().layer(expected[0]);
    const auto bus = w.view.style().layer(expected[1]);
    EXPECT_DOUBLE_EQ(walk->number("line-width", nullptr, 14), 3);
    EXPECT_DOUBLE_EQ(walk->number("line-width", nullptr, 18), 6);
    EXPECT_EQ(walk->numbers("line-dasharray", nullptr, 14), (std::vector<double>{3, 2.5}));
    EXPECT_DOUBLE_EQ(bus->number("line-width", nullptr, 10), 6);
    EXPECT_DOUBLE_EQ(bus->number("line-width", nullptr, 18), 18);
    EXPECT_FALSE(bus->rawProperties.count("line-dasharray"));
    EXPECT_EQ(bus->color("line-color", nullptr, 14).rgb(), QColor("#CC2200").rgb());

    const auto& ends = w.manager("journeyRoute").annotations();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].imageName, "from");
    // Both pins (hanging 51 above their points) show whole below the back button (its foot 38
    // below the kit's top-edge clearance) and above the card.
    const double foot = backButtonFoot();
    for (const auto& end : ends) {
        const QPointF p = w.view.coordinateToPoint(end.point);
        EXPECT_TRUE(QRectF(19, foot + 51, 362, 481 - foot - 51).contains(p)) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(w.manager("searchDestinationResult").annotations().empty());
    EXPECT_TRUE(w.manager("favouriteItem").annotations().empty());
    EXPECT_EQ(w.view.ornaments().logo.margins, QPointF(8, 148));

    // The trip closes.
    w.store->polylineRoutes = std::nullopt;
    w.store->fromToCoordinates = std::nullopt;
    w.settleMap();
    EXPECT_TRUE(polylineLayers(w).isEmpty());
    for (const QString& id : expected)
        EXPECT_FALSE(w.view.style().sourceExists(id));
    EXPECT_TRUE(w.manager("journeyRoute").annotations().empty());
    EXPECT_EQ(w.view.ornaments().logo.margins, QPointF(8, 164));
}

// A trip that runs north-south, taller than the open map allows at the close zoom, is framed with
// its northern end a pin's height and a 12-point gap below the back button's foot, which stands
// the kit's top-edge clearance and 38 below the window's top: the pin stands whole, clear of the
// button, and no lower than that.
TEST(MapViewTrip, ATallTripsNorthernEndHangsItsPinJustBelowTheBackButton) {
    ASSERT_GT(kitTopEdgeClearance(), 0) << "the kit's Defaults could not be read";
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.settleMap();
    w.store->polylineRoutes = std::vector<PolylineRoute>{leg(6, JourneyLegType::tram, "#CC2200", -37.70)};
    w.store->fromToCoordinates = FromToCoordinates{place("from", -37.70, 144.95), place("to", -37.90, 144.95)};
    w.settleMap();
    const QPointF north = w.view.coordinateToPoint({-37.70, 144.95});
    const QPointF south = w.view.coordinateToPoint({-37.90, 144.95});
    EXPECT_NEAR(north.y(), backButtonFoot() + 51 + 12, 0.5);
    EXPECT_GT(south.y(), north.y());
}

// A trip whose tram leg bends far from the line between its ends is framed whole, and framed
// again when the trip card leaves another part of the map open.
TEST(MapViewTrip, TheWholeRouteIsFramedAndFollowsTheCardsHeight) {
    MapViewWorld w;
    w.load();
    w.controller->setAvailableTopSpace(500);
    w.settleMap();
    PolylineRoute tram = leg(2, JourneyLegType::tram, "#CC2200", -37.80);
    tram.coordinates = {Coordinate{-37.80, 144.95}, Coordinate{-37.86, 145.03}, Coordinate{-37.81, 144.96}};
    w.store->polylineRoutes = std::vector<PolylineRoute>{tram};
    w.store->fromToCoordinates =
        FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.81, 144.96)};
    w.settleMap();

    // The open map: below the back button with a pin's room, 20 above the card's top, 20 in from
    // the sides with half a pin's room.
    const auto inView = [&](double cardTop) {
        const QRectF open(QPointF(20 + 21.5 - 1, backButtonFoot() + 51 - 1),
                          QPointF(400 - 20 - 21.5 + 1, cardTop - 20 + 1));
        for (const Coordinate& c : tram.coordinates) {
            const QPointF p = w.view.coordinateToPoint(toLatLng(c));
            if (!open.contains(p)) {
                ADD_FAILURE() << c.latitude << "," << c.longitude << " at " << p.x() << "," << p.y();
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(inView(500));

    // The card is raised: the trip moves into what stays open.
    w.controller->setAvailableTopSpace(300);
    w.settleMap();
    EXPECT_TRUE(inView(300));
}

// In a wide window the cards keep to a column at the left and the map beside it is open to its
// full height: the whole trip is framed there with the framing's padding on every side, and the
// trip's start, where the traveller's disc is drawn, keeps that padding below the disc too. A trip
// that leads north (its start at the foot) and one that leads south.
TEST(MapViewTrip, InAWideWindowTheTripAndTheTravellerKeepThePaddingBesideTheCards) {
    for (const double north : {0.03, -0.03}) {
        SCOPED_TRACE(north);
        MapViewWorld w;
        w.view.setSize({1280, 800});
        w.controller->setCardColumnWidth(480);
        w.load();
        w.controller->setAvailableTopSpace(800);
        w.setUser(-37.80, 144.95);
        w.settleMap();
        PolylineRoute ride = leg(5, JourneyLegType::cycle, "#11AA33", -37.80);
        ride.coordinates = {Coordinate{-37.80, 144.95}, Coordinate{-37.80 + north / 2, 144.96},
                            Coordinate{-37.80 + north, 144.955}};
        w.store->polylineRoutes = std::vector<PolylineRoute>{ride};
        w.store->fromToCoordinates =
            FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.80 + north, 144.955)};
        w.settleMap();

        // Beside the column with half a pin's room, below the back button with a pin's room, and
        // 20 points above the window's foot.
        const QRectF open(QPointF(480 + 20 + 21.5 - 0.5, backButtonFoot() + 51 - 0.5),
                          QPointF(1280 - 20 - 21.5 + 0.5, 780.5));
        for (const Coordinate& c : ride.coordinates) {
            const QPointF p = w.view.coordinateToPoint(toLatLng(c));
            EXPECT_TRUE(open.contains(p)) << c.latitude << "," << c.longitude << " at " << p.x() << "," << p.y();
        }
        const QPointF traveller = w.view.coordinateToPoint({-37.80, 144.95});
        const QRectF disc(traveller - QPointF(map::kPuckRadius, map::kPuckRadius),
                          QSizeF(2 * map::kPuckRadius, 2 * map::kPuckRadius));
        EXPECT_TRUE(open.contains(disc)) << "the traveller's disc at " << disc.top() << " to " << disc.bottom();
    }
}

// In a small window whose cards span it, the map's round controls stand at its trailing edge
// over the open map (40 wide, 10 in from the edge): a trip that runs east-west is framed with its
// end pins clear of them, whichever way it runs. Two trips in turn, each opened and closed.
TEST(MapViewTrip, InASmallWindowTheEndPinsKeepClearOfTheMapControls) {
    MapViewWorld w;
    w.view.setSize({430, 587});
    w.load();
    const double cardTop = 587 * 0.75;
    w.controller->setAvailableTopSpace(cardTop);
    w.settleMap();
    const QRectF controls(QPointF(430 - 50, 0), QPointF(430 - 10, cardTop));
    for (const double east : {0.1, -0.1}) {
        SCOPED_TRACE(east);
        PolylineRoute ride = leg(9, JourneyLegType::cycle, "#11AA33", -37.80);
        ride.coordinates = {Coordinate{-37.80, 144.95}, Coordinate{-37.81, 144.95 + east / 2},
                            Coordinate{-37.82, 144.95 + east}};
        w.store->polylineRoutes = std::vector<PolylineRoute>{ride};
        w.store->fromToCoordinates =
            FromToCoordinates{place("from", -37.80, 144.95), place("to", -37.82, 144.95 + east)};
        w.settleMap();
        const auto& ends = w.manager("journeyRoute").annotations();
        ASSERT_EQ(ends.size(), 2u);
        double rightmost = 0;
        for (const auto& end : ends) {
            const QPointF p = w.view.coordinateToPoint(end.point);
            const QRectF pin(p.x() - 21.5, p.y() - 51, 43, 51);
            EXPECT_FALSE(pin.intersects(controls)) << "a pin from " << pin.left() << " to " << pin.right();
            // The framing's 20 points lie between a pin and the controls, as between a pin and the
            // window's other edges.
            EXPECT_LE(pin.right(), controls.left() - 20 + 0.5);
            rightmost = std::max(rightmost, pin.right());
        }
        EXPECT_GT(rightmost, controls.left() - 20 - 2) << "the trip is framed as wide as it may be";
        w.store->polylineRoutes = std::nullopt;
        w.store->fromToCoordinates = std::nullopt;
        w.settleMap();
        EXPECT_TRUE(w.manager("journeyRoute").annotations().empty());
    }
}

TEST(MapViewTrip, ACyclingTripBringsTheCyclingStyleAndItsLinesComeWithIt) {
    MapViewWorld w;
    w.load();
    w.store->preferCycleStyle = true;
    const PolylineRoute ride = leg(7, JourneyLegType::cycle, "#11AA33", -37.80);
    w.store->polylineRoutes = std::vector<PolylineRoute>{ride};
    w.settleMap();
    EXPECT_TRUE(w.view.styleUri().toString().endsWith("cycling-light.json"));
    EXPECT_EQ(w.view.style().name(), "cycling-light");
    const QStringList layers = w.view.style().allLayerIdentifiers();
    ASSERT_TRUE(layers.contains(ride.reuseIdentifier())); // redrawn in the new style
    EXPECT_EQ(layers.indexOf(ride.reuseIdentifier()), layers.indexOf("bike-safety-low") + 1);
    const auto line = w.view.style().layer(ride.reuseIdentifier());
    for (double zoom : {4.0, 10.0, 18.0})
        EXPECT_DOUBLE_EQ(line->number("line-width", nullptr, zoom), 8);
}

TEST(MapViewTrip, WithoutLabelsOrBikeLayersRoutesGoUnderTheEndPins) {
    map::Style style;
    ASSERT_TRUE(style.addLayer(QJsonObject{{"id", "background"}, {"type", "background"}}));
    EXPECT_EQ(routeLayerPosition(style, QStringLiteral("journeyRoute")).kind, map::LayerPosition::Kind::Top);
    ASSERT_TRUE(style.addSource("journeyRoute", map::FeatureList{}));
    ASSERT_TRUE(
        style.addLayer(QJsonObject{{"id", "journeyRoute"}, {"type", "symbol"}, {"source", "journeyRoute"}}));
    const auto below = routeLayerPosition(style, QStringLiteral("journeyRoute"));
    EXPECT_EQ(below.kind, map::LayerPosition::Kind::Below);
    EXPECT_EQ(below.id, "journeyRoute");
}

} // namespace
} // namespace orvel::test
