#pragma once

#include "app/model/Favourites.h"
#include "app/model/LocationSearchResult.h"
#include "app/model/PointAnnotations.h"

#include <memory>

namespace orvel {

// The destination pin: the flavour's own artwork ("pin_on_map_pell" in pell, "pin_on_map" in the
// others) registered under `name`. Registered names never carry the flavour suffix.
// The artwork of a pin for the running flavour: pell draws its pins in its own colours.
QString flavouredPinAsset(const QString& asset);
AnnotationImage destinationPinImage(const QString& name);

// A pin the traveller dropped on the map (or a picked place shown as a pin). Pins are told apart
// only by their annotation identifier.
class PinOnMapAnnotation : public BasePointAnnotation {
public:
    // A pin at `point` with a fresh identifier and the dropped-pin image, anchored at its tip.
    explicit PinOnMapAnnotation(const Coordinate& point);

    QString pointId;
    QString name;
    QString address;
    // Read freely; set through setLocationType(), which picks the image for the kind.
    LocationType locationType = LocationType::location;

    // A station or transit hub shows the selected train-station icon, any other kind the pin,
    // registered under the kind's raw value. A favourited favourite pin keeps its favourite image.
    void setLocationType(LocationType type);
    // The place's id once it has one, else the pin's position ("lat,lon" in the shortest number
    // text): the pin's identity wherever a pin must be named.
    QString reuseIdentifier() const;
};

// A dropped pin that stands for a saved favourite place.
class FavouritePinOnMapAnnotation : public PinOnMapAnnotation {
public:
    using PinOnMapAnnotation::PinOnMapAnnotation;

    bool favourited = true;
    FavouriteType favType = FavouriteType::other;

    // The highlighted image of `favType` while favourited, else the plain pin under the name of
    // the current kind (whatever the kind). Call it after setting `favourited` or `favType`.
    void updateAnotationImage();
};

// The marker of one saved favourite place.
class FavouriteItemAnnotation : public BasePointAnnotation {
public:
    FavouriteItemAnnotation(const QString& id, const Coordinate& coordinate);

    QString pointId; // the favourite's id, compared with a selected search result's id
    QString name;
    QString address;
    LocationType locationType = LocationType::location;
    bool favourited = true;

    FavouriteType favType() const { return m_favType; }
    // Picks the marker's image for the type.
    void setFavType(FavouriteType type);

private:
    FavouriteType m_favType = FavouriteType::other;
};

// The marker of the selected search result.
class SearchDestinationResultAnnotation : public BasePointAnnotation {
public:
    // None without a result; otherwise a marker at the result's position with a fresh identifier
    // and the destination pin, anchored at its tip.
    static std::shared_ptr<SearchDestinationResultAnnotation> create(const LocationSearchResult* result);

private:
    explicit SearchDestinationResultAnnotation(const Coordinate& coordinate);
};

// A long press drops a pin (isForReviewing false); a tap on a pin already shown reviews it.
struct PinOnMapRequest {
    std::shared_ptr<PinOnMapAnnotation> pin;
    bool isForReviewing = false;
};

} // namespace orvel
