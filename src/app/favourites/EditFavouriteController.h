#pragma once

#include "app/backend/FavouritesDataSource.h"
#include "app/model/Favourites.h"
#include "app/model/PointOfInterest.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "LimitedTextModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orvel {

class FavouriteManager;
class LimitedTextModel;

// The favourite card's state and rules: one place (home, work, education or other, with a nickname
// for other) or one stop (with its chosen routes) to add, change or delete. Made when the card
// opens and dropped when it closes; the nickname lives in the map screen's LimitedTextModel. The
// card's views only read these properties and call these operations. Main thread.
class EditFavouriteController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen when the favourite card opens")
    Q_PROPERTY(bool isPublicTransport READ isPublicTransport CONSTANT)
    Q_PROPERTY(bool isEdited READ isEdited CONSTANT)
    Q_PROPERTY(bool hasStop READ hasStop CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString addressInfo READ addressInfo CONSTANT)
    Q_PROPERTY(QString favType READ favTypeRaw NOTIFY stateChanged)
    Q_PROPERTY(QVariantList typesOffered READ typesOffered NOTIFY stateChanged)
    Q_PROPERTY(QVariantList routes READ routes NOTIFY stateChanged)
    Q_PROPERTY(bool allLines READ allLines NOTIFY stateChanged)
    Q_PROPERTY(QString stopType READ stopType CONSTANT)
    Q_PROPERTY(bool isValid READ isValid NOTIFY stateChanged)
    Q_PROPERTY(bool isModified READ isModified NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // Why the last save or delete was not done (the favourites are not loaded); empty otherwise.
    Q_PROPERTY(QString refusal READ refusal NOTIFY stateChanged)
    Q_PROPERTY(orvel::LimitedTextModel* nickname READ nicknameModel CONSTANT)

public:
    using EditedItem = std::variant<std::shared_ptr<const LocationSearchResult>, PointOfInterest>;

    struct Target {
        bool isPublicTransport = false;
        std::shared_ptr<const LocationSearchResult> pinItem;
        std::optional<PointOfInterest> pointOfInterest;
    };
    // What the map screen does with the card's outcomes.
    struct Actions {
        std::function<void()> back;
        std::function<void(const FavouriteItem&)> trySwitchFavouriteType;
        std::function<void(const EditedItem&)> selectFavouriteItem;
        std::function<void(const EditedItem&)> deleteFavouriteItem;
        std::function<void()> rebuildFavouriteAnnotations;
    };

    EditFavouriteController(FavouriteManager& manager, LimitedTextModel& nickname, Target target,
                            Actions actions, QObject* parent = nullptr);
    ~EditFavouriteController() override;

    // The label of a type: the chip text and the stored name of a single-use favourite.
    static QString typeLabel(FavouriteType type);

    bool isPublicTransport() const { return m_target.isPublicTransport; }
    bool isEdited() const { return m_isEdited; }
    bool hasStop() const { return m_target.pointOfInterest.has_value(); }
    QString title() const;
    QString addressInfo() const;
    FavouriteType favType() const { return m_favType; }
    QString favTypeRaw() const { return toRaw(m_favType); }
    std::vector<FavouriteType> favouriteItemType() const;
    QVariantList typesOffered() const;
    const std::vector<Route>& selectedRoutesFilters() const { return m_selectedRoutesFilters; }
    QVariantList routes() const;
    bool allLines() const { return m_selectedRoutesFilters.empty(); }
    QString stopType() const;
    bool isValid() const;
    bool isModified() const;
    bool canSave() const { return isValid() && isModified(); }
    bool isLoading() const;
    QString refusal() const { return m_refusal; }
    LimitedTextModel* nicknameModel() const { return m_nickname; }

    Q_INVOKABLE void chooseType(const QString& raw);
    // Route chips: a selected route goes; another one is added, unless that selects every route of
    // the stop, which is "all lines" (the empty list).
    Q_INVOKABLE void toggleRoute(const QString& routeId);
    Q_INVOKABLE void chooseAllLines();
    Q_INVOKABLE void nicknameTouched();
    Q_INVOKABLE void clearNickname();
    // The save button (add or edit).
    Q_INVOKABLE void handleAddFavouriteItem();
    // The left button (cancel a new favourite, delete an existing one).
    Q_INVOKABLE void deleteDraftFavoutite();
    Q_INVOKABLE void back();
    Q_INVOKABLE void close() { back(); }
    // After a refusal: reads the favourites again.
    Q_INVOKABLE void retryLoading();

Q_SIGNALS:
    void stateChanged();
    // The card's buttons take the keyboard focus away from the nickname field.
    void dismissKeyboardRequested();

private:
    void resetNickname();
    void dismissKeyboard() { Q_EMIT dismissKeyboardRequested(); }
    void refuse();

    FavouriteManager& m_manager;
    QPointer<LimitedTextModel> m_nickname;
    Target m_target;
    Actions m_actions;
    FavouriteType m_favType = FavouriteType::other;
    std::vector<Route> m_selectedRoutesFilters;
    bool m_isEdited = false;
    QString m_refusal;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
