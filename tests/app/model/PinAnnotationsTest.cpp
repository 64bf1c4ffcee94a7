// The destination-search markers: the dropped pin's image as its kind changes, the favourite pin,
// the favourite markers and the search-result marker.
#include "app/model/PinAnnotations.h"
#include "ModelTestSupport.h"
#include "app/common/Bundle.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A marker without an image reads as a default AnnotationImage, so a missing image shows up as a
// failed comparison instead of a read from an empty optional.
AnnotationImage imageOf(const BasePointAnnotation& marker) {
    return marker.pointAnnotation.image.value_or(AnnotationImage{});
}

TEST(PinMarkers, AFreshPinAndItsKinds) {
    PinOnMapAnnotation pin(Coordinate{10.5, 20.25, -1, -1});
    EXPECT_EQ(imageOf(pin), (AnnotationImage{"location", "pin_on_map"}));
    EXPECT_EQ(pin.pointAnnotation.iconAnchor, IconAnchor::bottom);
    EXPECT_TRUE(pin.pointId.isEmpty());
    EXPECT_EQ(pin.reuseIdentifier(), QStringLiteral("10.5,20.25"));

    const std::pair<LocationType, AnnotationImage> kinds[] = {
        {LocationType::transit_hub, {"transit_hub", "POI_Map_Icon_Train_Selected"}},
        {LocationType::airport, {"airport", "pin_on_map"}},
        {LocationType::station, {"station", "POI_Map_Icon_Train_Selected"}},
        {LocationType::location, {"location", "pin_on_map"}},
    };
    // One pin goes through the kinds in turn, so each step also checks that the image of the kind
    // before is replaced; the last one brings back the image the pin started with.
    for (const auto& [kind, image] : kinds) {
        pin.setLocationType(kind);
        EXPECT_EQ(pin.locationType, kind);
        EXPECT_EQ(imageOf(pin), image) << image.name.toStdString();
    }
    // While pointId is empty the reuse identifier is the coordinate, "10.5,20.25"; once set, the
    // id takes its place.
    pin.pointId = QStringLiteral("place-7");
    EXPECT_EQ(pin.reuseIdentifier(), QStringLiteral("place-7"));
    // Two pins at one place are two markers.
    EXPECT_FALSE(PinOnMapAnnotation(Coordinate{1, 2, -1, -1}) ==
                 PinOnMapAnnotation(Coordinate{1, 2, -1, -1}));
}

TEST(PinMarkers, AFavouritePinKeepsItsHighlightedImage) {
    FavouritePinOnMapAnnotation pin(Coordinate{1, 2, -1, -1});
    EXPECT_EQ(imageOf(pin).asset, QStringLiteral("pin_on_map")); // chosen before it knew it is a favourite
    pin.favType = FavouriteType::work;
    // favType is a plain field, so assigning it leaves the image as it was until this call.
    // setLocationType further down needs no such call.
    pin.updateAnotationImage();
    EXPECT_EQ(imageOf(pin).name, QStringLiteral("fav_pin_work_ic_highlighted"));
    pin.setLocationType(LocationType::station);
    EXPECT_EQ(imageOf(pin).name, QStringLiteral("fav_pin_work_ic_highlighted"));
    // Not favourited: the plain pin under the kind's name, even for a station.
    pin.favourited = false;
    // The pin is still a station from the step before, which would give a plain pin the train
    // icon; here the kind supplies just the name and the asset stays pin_on_map.
    pin.updateAnotationImage();
    EXPECT_EQ(imageOf(pin), (AnnotationImage{"station", "pin_on_map"}));
}

TEST(PinMarkers, PellDrawsItsOwnPinUnderTheSameName) {
    // The flavour has to be in place before the pins are built, because the first expectation
    // reads the image chosen during construction.
    Bundle::setMainForTesting(std::make_shared<Bundle>(QJsonObject{{"APP_FLAVOUR", "pell"}}));
    PinOnMapAnnotation pin(Coordinate{1, 2, -1, -1});
    EXPECT_EQ(imageOf(pin), (AnnotationImage{"location", "pin_on_map_pell"}));
    FavouriteItemAnnotation favourite("f", Coordinate{1, 2, -1, -1});
    favourite.setFavType(FavouriteType::public_transport);
    // Only the asset carries the flavour's suffix; the name has none, for this marker as for the
    // two pins.
    EXPECT_EQ(imageOf(favourite), (AnnotationImage{"FavouriteItemAnnotationIndentifier_Other",
                                                   "fav_pin_custom_address_ic_pell"}));
    FavouritePinOnMapAnnotation highlighted(Coordinate{1, 2, -1, -1});
    highlighted.favType = FavouriteType::education;
    highlighted.updateAnotationImage();
    EXPECT_EQ(imageOf(highlighted),
              (AnnotationImage{"fav_pin_school_ic_highlighted", "fav_pin_school_ic_highlighted_pell"}));
    Bundle::setMainForTesting(nullptr);
}

} // namespace
} // namespace orvel
