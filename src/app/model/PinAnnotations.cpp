/*
 * Chooses the pictures for dropped pins, favourite places and the selected search result. Each
 * picture pairs a registered name with an artwork name, and a flavour suffix goes only on the
 * artwork. The picture is stored in pointAnnotation when a constructor, setter or update method
 * runs, not worked out on reading, so assigning a field directly leaves the old picture until the
 * matching method is called.
 */
#include "app/model/PinAnnotations.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelStaticContent.h"

namespace orvel {

QString flavouredPinAsset(const QString& asset) {
    return OrvelStaticContent::isPellFlavour() ? asset + QStringLiteral("_pell") : asset;
}

namespace {

const QString& favouriteTypeName(FavouriteType type) {
    namespace Favourite = LocalizedString::Favourite;
    switch (type) {
    case FavouriteType::home:
        return Favourite::fav_type_home();
    case FavouriteType::work:
        return Favourite::fav_type_work();
    case FavouriteType::education:
        return Favourite::fav_type_school();
    // Both kinds leave the switch and share the fallback text. Naming them instead of using a
    // default lets a compiler that checks enum switches point out a new case.
    case FavouriteType::other:
    case FavouriteType::public_transport:
        break;
    }
    return Favourite::fav_type_other_address();
}

QString favouritePinAsset(FavouriteType type) {
    switch (type) {
    case FavouriteType::home:
        return QStringLiteral("fav_pin_home_ic");
    case FavouriteType::work:
        return QStringLiteral("fav_pin_work_ic");
    case FavouriteType::education:
        return QStringLiteral("fav_pin_school_ic");
    case FavouriteType::other:
    case FavouriteType::public_transport:
        break;
    }
    return QStringLiteral("fav_pin_custom_address_ic");
}

QString locationTypeRaw(LocationType type) {
    switch (type) {
    case LocationType::location:
        return QStringLiteral("location");
    case LocationType::airport:
        return QStringLiteral("airport");
    case LocationType::station:
        return QStringLiteral("station");
    case LocationType::transit_hub:
        return QStringLiteral("transit_hub");
    }
    return QStringLiteral("location");
}

} // namespace

AnnotationImage destinationPinImage(const QString& name) {
    return AnnotationImage{name, flavouredPinAsset(QStringLiteral("pin_on_map"))};
}

PinOnMapAnnotation::PinOnMapAnnotation(const Coordinate& point)
    : BasePointAnnotation(std::nullopt, point) {
    // The member default is already in place here, so a new pin is registered as "location". A
    // favourite pin inherits this constructor and also starts with the plain picture until
    // updateAnotationImage() runs.
    pointAnnotation.image = destinationPinImage(locationTypeRaw(locationType));
    pointAnnotation.iconAnchor = IconAnchor::bottom;
}

void PinOnMapAnnotation::setLocationType(LocationType type) {
    // Stored before the favourite check, so a pin that is unfavourited later finds its current
    // kind in updateAnotationImage().
    locationType = type;
    if (auto* favourite = dynamic_cast<FavouritePinOnMapAnnotation*>(this);
        favourite && favourite->favourited) {
        favourite->updateAnotationImage();
        return;
    }
    // Both kinds draw "POI_Map_Icon_Train_Selected", which takes no flavour suffix, but each is
    // registered under its own raw name.
    if (type == LocationType::station || type == LocationType::transit_hub)
        pointAnnotation.image =
            AnnotationImage{locationTypeRaw(type),
                            PointOfInterestAnnotation::pinAsset(PointOfInterestType::train_station, true, false)};
    else
        pointAnnotation.image = destinationPinImage(locationTypeRaw(type));
}

// Without a pointId the identity comes from the position, so it changes when the pin is moved.
QString PinOnMapAnnotation::reuseIdentifier() const {
    return pointId.isEmpty() ? BasePointAnnotation::reuseIdentifier() : pointId;
}

void FavouritePinOnMapAnnotation::updateAnotationImage() {
    pointAnnotation.image =
        favourited ? pinImageForFavouriteType(favType) : destinationPinImage(locationTypeRaw(locationType));
}

FavouriteItemAnnotation::FavouriteItemAnnotation(const QString& id, const Coordinate& coordinate)
    : BasePointAnnotation(id, coordinate) {
    // Goes through the setter so that picture and type agree from the start.
    setFavType(m_favType);
}

void FavouriteItemAnnotation::setFavType(FavouriteType type) {
    m_favType = type;
    // The name is built from the type's display text, so other and public_transport share one name
    // and one artwork.
    pointAnnotation.image =
        AnnotationImage{QStringLiteral("FavouriteItemAnnotationIndentifier_") + favouriteTypeName(type),
                        flavouredPinAsset(favouritePinAsset(type))};
}

SearchDestinationResultAnnotation::SearchDestinationResultAnnotation(const Coordinate& coordinate)
    : BasePointAnnotation(std::nullopt, coordinate) {
    pointAnnotation.image =
        destinationPinImage(QStringLiteral("SearchDestinationResultAnnotationIndentifier"));
    pointAnnotation.iconAnchor = IconAnchor::bottom;
}

std::shared_ptr<SearchDestinationResultAnnotation>
SearchDestinationResultAnnotation::create(const LocationSearchResult* result) {
    if (!result)
        return nullptr;
    const Geometry geometry = result->geometry();
    // The constructor is private and std::make_shared could not reach it, hence the plain new
    // inside this member.
    return std::shared_ptr<SearchDestinationResultAnnotation>(
        new SearchDestinationResultAnnotation(Coordinate{geometry.latitude, geometry.longitude, -1, -1}));
}

} // namespace orvel
