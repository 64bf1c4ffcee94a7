// The model's hashable values: equal values hash alike (also where == sees through a difference
// in how they were made: a negative zero, a URL's upper-case scheme), sets keep one of each, and
// every member takes part, so values differing in any one member stay apart. And the empty markers:
// which types are which.
#include "app/model/Departures.h"
#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/ParkingOption.h"
#include "app/model/PointAnnotations.h"
#include "app/model/PointOfInterest.h"

#include <QSet>

#include <gtest/gtest.h>

#include <concepts>
#include <type_traits>
#include <unordered_set>
#include <vector>

using namespace orvel;

namespace {

// For each type: a value, an equal one made differently, and values that differ from the first
// in exactly one member each (for an enumeration: every other case).
template <class T>
struct Samples;

// Samples for an enumeration, all drawn from its list of cases: the first is the base and the rest
// are the variants. The list must not be empty, as front() needs an element, and must not repeat a
// case, or the set sizes checked below would not add up.
template <class E>
struct CaseSamples {
    // Has no general definition, so an enumeration used without its own specialization fails when
    // the program is linked.
    static std::vector<E> cases();
    static E base() { return cases().front(); }
    // An enumeration value cannot be made in a second way, so the equal sample is simply the base
    // again.
    static E same() { return cases().front(); }
    static std::vector<E> variants() {
        std::vector<E> all = cases();
        all.erase(all.begin());
        return all;
    }
};

template <>
std::vector<PointOfInterestType> CaseSamples<PointOfInterestType>::cases() {
    // Taken from the model's own list, so the samples follow whatever that list holds.
    return allPointOfInterestTypes();
}
template <>
std::vector<JourneyTransportType> CaseSamples<JourneyTransportType>::cases() {
    return allJourneyTransportTypes();
}
template <>
std::vector<JourneyLegType> CaseSamples<JourneyLegType>::cases() {
    using enum JourneyLegType;
    // Written out by hand: a case added to the enumeration has to be added here too, and nothing
    // will complain if it is forgotten. The same goes for the other braced lists below.
    return {walk, cycle, drive, train, tram, bus, ferry};
}
template <>
std::vector<DirectionAction> CaseSamples<DirectionAction>::cases() {
    return allDirectionActions();
}
template <>
std::vector<OpeningHourType> CaseSamples<OpeningHourType>::cases() {
    return allOpeningHourTypes();
}
template <>
std::vector<POIParkingType> CaseSamples<POIParkingType>::cases() {
    return {POIParkingType::on_street, POIParkingType::off_street};
}
template <>
std::vector<ParkingAvailabilityType> CaseSamples<ParkingAvailabilityType>::cases() {
    using enum ParkingAvailabilityType;
    return {vacancies, full, not_provided};
}
template <>
std::vector<OffStreetParking> CaseSamples<OffStreetParking>::cases() {
    using enum OffStreetParking;
    return {rate, rateAndVacancies, notprovided, closed};
}
template <>
std::vector<OnStreetParking> CaseSamples<OnStreetParking>::cases() {
    using enum OnStreetParking;
    return {availabilityLikely, busy, notprovidedOnStreet};
}
template <>
std::vector<JourneyRouteAnnotation::PointType> CaseSamples<JourneyRouteAnnotation::PointType>::cases() {
    return {JourneyRouteAnnotation::PointType::from, JourneyRouteAnnotation::PointType::to};
}

// Gives any enumeration its samples through CaseSamples. A record type needs a full specialization
// of its own; without one Samples stays incomplete and the test does not compile.
template <class E>
requires std::is_enum_v<E>
struct Samples<E> : CaseSamples<E> {
};

// Builds the variants of a record: one copy of the base per change.
template <class T, class... Change>
std::vector<T> changed(const T& base, Change... change) {
    // The changes run from left to right, so the position in the result matches the position in
    // the argument list: "variant 2" in a failure message is the third lambda.
    std::vector<T> out;
    (
        [&] {
            // Starts from the base again for every change. If one copy were reused the changes
            // would pile up, and a member missing from the hash could hide behind an earlier
            // change.
            T copy = base;
            change(copy);
            out.push_back(copy);
        }(),
        ...);
    return out;
}

template <>
struct Samples<Route> {
    static Route base() {
        return {QStringLiteral("R1"), QStringLiteral("96"), QStringLiteral("#1C2F5E"), false};
    }
    // The same text built by other means, at run time instead of from one literal, so equality and
    // hash must depend on the characters and not on where they are stored.
    static Route same() {
        return {QString::fromUtf8("R1"), QStringLiteral("9") + QLatin1Char('6'), QStringLiteral("#1C2F5E"),
                false};
    }
    static std::vector<Route> variants() {
        // The colour variant differs from the base only in the case of its letters, and that is
        // enough to make it another route.
        return changed(
            base(), [](Route& r) { r.id = QStringLiteral("R2"); },
            [](Route& r) { r.name = QStringLiteral("86"); },
            [](Route& r) { r.hexColor = QStringLiteral("#1c2f5e"); },
            [](Route& r) { r.nightService = true; });
    }
};

template <>
struct Samples<Disruption> {
    static Disruption base() {
        return {QStringLiteral("D1"), QStringLiteral("Works"), std::nullopt,
                QUrl(QStringLiteral("https://example.org/d1"))};
    }
    // Scheme and host are case-blind: the same address.
    static Disruption same() {
        Disruption d = base();
        // QUrl lower-cases the scheme and host when it reads an address, so this equals the base's
        // URL; a hash taken over the text as typed would tell them apart.
        d.url = QUrl(QStringLiteral("HTTPS://Example.org/d1"));
        return d;
    }
    static std::vector<Disruption> variants() {
        // The title is once missing and once empty, and the description goes from missing to
        // empty. The hash therefore has to mark whether a value is present, not just hash its
        // text.
        return changed(
            base(), [](Disruption& d) { d.id = QStringLiteral("D2"); },
            [](Disruption& d) { d.title.reset(); }, [](Disruption& d) { d.title = QString(); },
            [](Disruption& d) { d.description = QString(); }, [](Disruption& d) { d.url.reset(); },
            [](Disruption& d) { d.url = QUrl(QStringLiteral("https://example.org/d2")); });
    }
};

template <>
struct Samples<Remaining> {
    static Remaining base() { return {0.0, 90, QStringLiteral("00:01:30")}; }
    // Negative zero equals zero but has a different sign bit, so a hash over the raw bytes would
    // break the rule that equal values hash alike.
    static Remaining same() { return {-0.0, 90, QStringLiteral("00:01:30")}; }
    static std::vector<Remaining> variants() {
        // The base distance is 0.0, so removing it checks that missing and zero hash apart. The
        // seconds are tried both as 0 and as missing.
        return changed(
            base(), [](Remaining& r) { r.distanceMeters.reset(); },
            [](Remaining& r) { r.distanceMeters = 12.5; }, [](Remaining& r) { r.timeInSec = 0; },
            [](Remaining& r) { r.timeInSec.reset(); }, [](Remaining& r) { r.time.reset(); });
    }
};

template <>
struct Samples<Direction> {
    static Direction base() {
        Direction d;
        d.instruction = QStringLiteral("Turn left");
        d.action = DirectionAction::left;
        d.lat = -37.81;
        // Zero on purpose, so that the equal sample can use -0.0 in its place.
        d.lon = 0.0;
        d.transportType = QStringLiteral("bicycle");
        d.remaining = Samples<Remaining>::base();
        d.elevation = {{0.0, 12.0}, {5.0, 13.0}};
        return d;
    }
    static Direction same() {
        Direction d = base();
        d.lon = -0.0;
        // The base never sets this member, so the two are equal only as long as its default is
        // zero.
        d.distanceForward = -0.0;
        // Brings in the nested record's own negative zero: the outer hash must go through the
        // inner one's rules.
        d.remaining = Samples<Remaining>::same();
        return d;
    }
    static std::vector<Direction> variants() {
        return changed(
            base(), [](Direction& d) { d.instruction = QStringLiteral("Turn right"); },
            [](Direction& d) { d.direction = QStringLiteral("north"); },
            [](Direction& d) { d.action = DirectionAction::hardLeft; }, [](Direction& d) { d.lat = -37.82; },
            [](Direction& d) { d.lon = 144.9; },
            [](Direction& d) { d.transportType = QStringLiteral("walk"); },
            [](Direction& d) { d.nextDistance = 1; }, [](Direction& d) { d.distanceForward = 250; },
            [](Direction& d) { d.distanceForwardString = QStringLiteral("250 m"); },
            [](Direction& d) { d.remaining.timeInSec = 91; }, [](Direction& d) { d.elevation[1][1] = 14.0; },
            [](Direction& d) { d.elevation.pop_back(); },
            [](Direction& d) {
                // One row of four numbers instead of two rows of two. The numbers and their order
                // are the same as in the base, so the hash must also take in where each row ends.
                d.elevation = {{0.0, 12.0, 5.0, 13.0}};
            });
    }
};

template <>
struct Samples<Price> {
    static Price base() { return {QStringLiteral("1 hr"), 0.0f}; }
    // The float form of the negative zero case.
    static Price same() { return {QStringLiteral("1 hr"), -0.0f}; }
    static std::vector<Price> variants() {
        return changed(
            base(), [](Price& p) { p.label = QStringLiteral("2 hr"); }, [](Price& p) { p.price = 4.5f; });
    }
};

template <>
struct Samples<ParkingOption> {
    static ParkingOption base() {
        ParkingOption o;
        o.name = QStringLiteral("Early bird");
        o.days = {QStringLiteral("mon"), QStringLiteral("tue")};
        o.startTime = QStringLiteral("07:00");
        o.endTime = QStringLiteral("19:00");
        // The first price is the zero-priced sample, which same() swaps for its negative zero
        // twin. Equality and hash thus have to hold through a list of records as well.
        o.prices = {Samples<Price>::base(), {QStringLiteral("Day"), 18.0f}};
        return o;
    }
    static ParkingOption same() {
        ParkingOption o = base();
        o.prices.front() = Samples<Price>::same();
        return o;
    }
    static std::vector<ParkingOption> variants() {
        return changed(
            base(), [](ParkingOption& o) { o.name = QStringLiteral("Night"); },
            [](ParkingOption& o) {
                // The same two days in the other order make a different option, so a hash that
                // ignores the order of the list would fail.
                o.days = {QStringLiteral("tue"), QStringLiteral("mon")};
            },
            [](ParkingOption& o) { o.notes = QString(); }, [](ParkingOption& o) { o.startTime.reset(); },
            [](ParkingOption& o) { o.endTime = QStringLiteral("00:00"); },
            [](ParkingOption& o) { o.prices.back().price = 19.0f; },
            [](ParkingOption& o) { o.prices.clear(); });
    }
};

template <>
struct Samples<Clearance> {
    static Clearance base() { return {QStringLiteral("height"), 2.1}; }
    static Clearance same() { return {QStringLiteral("height"), 2.1}; }
    static std::vector<Clearance> variants() {
        return changed(
            base(), [](Clearance& c) { c.type = QStringLiteral("width"); },
            [](Clearance& c) { c.height = 2.2; });
    }
};

template <>
struct Samples<Hour> {
    static Hour base() { return {QStringLiteral("07:00"), QStringLiteral("19:00")}; }
    static Hour same() { return {QStringLiteral("07:") + QStringLiteral("00"), QStringLiteral("19:00")}; }
    // The last variant would slip past a hash that merely adds or xors its members, because
    // swapping them leaves such a result unchanged.
    static std::vector<Hour> variants() {
        // The two times swapped: each member counts in its own place.
        return changed(
            base(), [](Hour& h) { h.openTime = QStringLiteral("08:00"); },
            [](Hour& h) { h.closeTime = QStringLiteral("00:00"); },
            [](Hour& h) { std::swap(h.openTime, h.closeTime); });
    }
};

template <>
struct Samples<OpeningHour> {
    static OpeningHour base() { return {OpeningHourType::sat, Samples<Hour>::base()}; }
    static OpeningHour same() { return {OpeningHourType::sat, Samples<Hour>::same()}; }
    // The second variant changes a member of the nested hour, so the outer hash cannot stop at the
    // day.
    static std::vector<OpeningHour> variants() {
        return changed(
            base(), [](OpeningHour& o) { o.openingHourType = OpeningHourType::sun; },
            [](OpeningHour& o) { o.hour.closeTime = QStringLiteral("18:00"); });
    }
};

// Holds no state; it is there because a typed suite needs a class template to instantiate for each
// type.
template <class T>
class ModelHashing : public ::testing::Test {};

using HashedTypes =
    ::testing::Types<Route, Disruption, PointOfInterestType, JourneyTransportType, JourneyLegType,
                     DirectionAction, Remaining, Direction, Price, ParkingOption, Clearance, Hour,
                     OpeningHourType, OpeningHour, POIParkingType, ParkingAvailabilityType, OffStreetParking,
                     OnStreetParking, JourneyRouteAnnotation::PointType>;
// Runs the test below once per listed type. A type added to the list needs a Samples
// specialization, ==, a qHash that takes a seed, and std::hash.
TYPED_TEST_SUITE(ModelHashing, HashedTypes);

TYPED_TEST(ModelHashing, EqualValuesHashAlikeAndSetsKeepOneOfEach) {
    using T = TypeParam;
    const T base = Samples<T>::base();
    const T same = Samples<T>::same();
    const std::vector<T> variants = Samples<T>::variants();
    const std::hash<T> stdHash;

    // Stops here if the two are not equal, because comparing their hashes would then prove
    // nothing.
    ASSERT_TRUE(base == same);
    // Qt's containers pass a seed of their own to qHash, so equal values have to agree for a
    // non-zero seed too, not just for the default of 0.
    for (const size_t seed : {size_t(0), size_t(0x5eed)})
        EXPECT_EQ(qHash(base, seed), qHash(same, seed)) << "seed " << seed;
    EXPECT_EQ(stdHash(base), stdHash(same));

    // Asks more than the hashing contract does, which lets unequal values collide. For these
    // chosen samples a collision with the base points to a member that was left out of the hash.
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "variant " << i);
        EXPECT_FALSE(variants[i] == base);
        // Every member takes part in the hash.
        EXPECT_NE(qHash(variants[i], 0), qHash(base, 0));
        EXPECT_NE(stdHash(variants[i]), stdHash(base));
    }

    QSet<T> qset;
    std::unordered_set<T> stdset;
    // The second round inserts values that are already there, so a lookup that fails to find its
    // own value would show as a set that keeps growing.
    for (int round = 0; round < 2; ++round) {
        qset.insert(base);
        qset.insert(same);
        stdset.insert(base);
        stdset.insert(same);
        for (const T& v : variants) {
            qset.insert(v);
            stdset.insert(v);
        }
    }
    // Base and same count once, and the variants must differ from each other as well as from the
    // base. Route has four variants, so its sets end up with 5 elements.
    EXPECT_EQ(static_cast<std::size_t>(qset.size()), 1 + variants.size());
    EXPECT_EQ(stdset.size(), 1 + variants.size());
    // Finds the stored value through its differently made twin, which needs both the hash and ==
    // to agree.
    EXPECT_TRUE(qset.contains(same));
    EXPECT_EQ(stdset.count(same), 1u);
    for (const T& v : variants) {
        EXPECT_TRUE(qset.contains(v));
        EXPECT_EQ(stdset.count(v), 1u);
    }
}

// The markers: who adopts which, and that a marker lends no equality to a type that has none.
static_assert(std::is_empty_v<GeoJSONProperty> && std::is_empty_v<BasePointOfInterest> &&
              std::is_empty_v<BasePOIParking> && std::is_empty_v<Departure>);
static_assert(std::is_base_of_v<GeoJSONProperty, BasePointOfInterest>);
static_assert(std::is_base_of_v<GeoJSONProperty, BasePOIParking>);
static_assert(std::is_base_of_v<BasePointOfInterest, PointOfInterest>);
static_assert(std::is_base_of_v<BasePOIParking, POIParking>);
// The two kinds of place share GeoJSONProperty as a base but must not pass for one another.
static_assert(!std::is_base_of_v<BasePointOfInterest, POIParking>);
static_assert(!std::is_base_of_v<BasePOIParking, PointOfInterest>);
static_assert(std::is_base_of_v<Departure, ScheduledDeparture> &&
              std::is_base_of_v<Departure, JourneyDeparture>);
// If an empty marker had an ==, derived values would convert to it and any two places would
// compare equal. Checked at compile time, so adding one by mistake stops the build.
static_assert(!std::equality_comparable<PointOfInterest> && !std::equality_comparable<POIParking>);
static_assert(BasePointAnnotationProtocol<BasePointAnnotation>);
static_assert(BasePointAnnotationProtocol<PointOfInterestAnnotation>);
static_assert(BasePointAnnotationProtocol<JourneyRouteAnnotation>);
// The annotations above carry a PointAnnotation as a member, and that inner type must not itself
// count as an annotation.
static_assert(!BasePointAnnotationProtocol<PointAnnotation>);

} // namespace
