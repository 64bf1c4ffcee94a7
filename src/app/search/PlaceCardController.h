#pragma once

#include "app/model/LocationSearchResult.h"
#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("favourites/FavouriteManager.h")

#include <memory>

namespace orvel {

// What the place cards show of the picked place: the dropped-pin card (a pin whose address the
// reverse lookup fills in) and the search-result card. Title, second line, loading look, the
// favourite button, the place icon and the route button's text are worked out here; the cards
// only draw them. Follows the card store's picked place when `cardStore` is set.
// Main thread.
class FavouriteManager;

class PlaceCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* cardStore READ cardStore WRITE setCardStore NOTIFY cardStoreChanged)
    // The traveller's favourites; none known without it.
    Q_PROPERTY(orvel::FavouriteManager* favouriteManager READ favouriteManager WRITE setFavouriteManager
                   NOTIFY placeChanged)
    Q_PROPERTY(bool isDroppedPin READ isDroppedPin WRITE setIsDroppedPin NOTIFY placeChanged)
    Q_PROPERTY(bool searchForOrigin READ searchForOrigin WRITE setSearchForOrigin NOTIFY placeChanged)
    Q_PROPERTY(bool hasPlace READ hasPlace NOTIFY placeChanged)
    Q_PROPERTY(QString title READ title NOTIFY placeChanged)
    Q_PROPERTY(QString content READ content NOTIFY placeChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY placeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY placeChanged)
    Q_PROPERTY(bool showsFavouriteButton READ showsFavouriteButton NOTIFY placeChanged)
    Q_PROPERTY(bool isFavourited READ isFavourited NOTIFY placeChanged)
    Q_PROPERTY(QString pinIcon READ pinIcon NOTIFY placeChanged)
    Q_PROPERTY(QString routeText READ routeText NOTIFY placeChanged)
    Q_PROPERTY(bool routeShowsIcon READ routeShowsIcon NOTIFY placeChanged)

public:
    explicit PlaceCardController(QObject* parent = nullptr);
    ~PlaceCardController() override;

    QObject* cardStore() const { return m_cardStore; }
    void setCardStore(QObject* cardStore);
    FavouriteManager* favouriteManager() const;
    void setFavouriteManager(FavouriteManager* manager);
    // The place shown, when no card store is followed.
    void setPlace(std::shared_ptr<const LocationSearchResult> place);
    const std::shared_ptr<const LocationSearchResult>& place() const { return m_place; }

    bool isDroppedPin() const { return m_isDroppedPin; }
    void setIsDroppedPin(bool value);
    bool searchForOrigin() const { return m_searchForOrigin; }
    void setSearchForOrigin(bool value);

    bool hasPlace() const { return m_place != nullptr; }
    // Dropped pin: the name, unless it is empty or the same as the address; then "dropped_pin".
    // Search result: the name as it is.
    QString title() const;
    // Dropped pin: the address under a named place, else the name or the address. Search result:
    // the address (shown only when there is one).
    QString content() const;
    bool hasContent() const;
    // A dropped pin whose place has neither a name nor an address yet.
    bool isLoading() const;
    bool showsFavouriteButton() const;
    bool isFavourited() const;
    QString pinIcon() const;
    // Dropped pin picked as the origin: "journey_select_location"; otherwise "shared_route"; both
    // upper-cased.
    QString routeText() const;
    bool routeShowsIcon() const;

    // The screen state of the card, when it comes on screen.
    Q_INVOKABLE void trackAppearance() const;
    // The route button's two events, after the route action ran.
    Q_INVOKABLE void trackRouteTapped() const;

Q_SIGNALS:
    void cardStoreChanged();
    void placeChanged();

private:
    QPointer<QObject> m_cardStore;
    QPointer<FavouriteManager> m_favourites;
    std::shared_ptr<const LocationSearchResult> m_place;
    bool m_isDroppedPin = false;
    bool m_searchForOrigin = false;
    rx::CancellableSet m_storeCancellables;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
