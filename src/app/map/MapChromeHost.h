#pragma once

#include "MapStore.h"
#include "app/backend/AnyError.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The map host's own behaviour around the map: it turns the map store's fetch failures into the
// app-update alert (the server's key matches no pin) or the retry banner (any other failure but a
// cancelled request, which is no failure), presents the
// parking legend when the store asks for it, and logs the map screen each time the host appears.
//
// The banner's retry fetches again what failed: parking when the traveller's filter is parking,
// stops otherwise; then it sends "no error" on the map's loading-error events, which withdraws the
// loading-error panel. The retries keep the store and those events, not the host: the host goes
// with the map when the panel replaces it, and a retry pressed after that still does its work.
class MapChromeHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::MapStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Where the map's loading errors go (a MapEventsSource); a retry sends "no error" there.
    Q_PROPERTY(QObject* viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)

public:
    // Raises the app's retry banner for `error` with `retry` behind its button. The banner store
    // belongs to the shell, which installs this at start-up.
    using RetryBannerPresenter = std::function<void(const AnyError& error, std::function<void()> retry)>;
    static void setRetryBannerPresenter(RetryBannerPresenter presenter);

    explicit MapChromeHost(QObject* parent = nullptr);
    ~MapChromeHost() override;

    MapStore* store() const { return m_store; }
    void setStore(MapStore* store);
    QObject* viewState() const { return m_viewState; }
    void setViewState(QObject* viewState);

    // The host came on screen: logs the cycling map or the ordinary map.
    Q_INVOKABLE void appeared() const;

    // One delivery of the store's error channel (also what the subscription calls).
    void handleError(const std::optional<AnyError>& error);

Q_SIGNALS:
    void storeChanged();
    void viewStateChanged();

private:
    using LoadingErrors = std::optional<rx::PassthroughSubject<std::optional<AnyError>>>;
    // The retry itself, over copies of the host's inputs.
    static void retry(const QPointer<MapStore>& store, const LoadingErrors& loadingErrors);

    QPointer<MapStore> m_store;
    QPointer<QObject> m_viewState;
    // The loading-error events of the current view state. A retry holds this slot rather than
    // its content: QML sets the store and the view state in either order, and a failure the store
    // replays when it is set before the view state still withdraws the panel on retry.
    std::shared_ptr<LoadingErrors> m_loadingErrors = std::make_shared<LoadingErrors>();
    rx::AnyCancellable m_errors;
    rx::AnyCancellable m_legendRequests;
};

} // namespace orvel
