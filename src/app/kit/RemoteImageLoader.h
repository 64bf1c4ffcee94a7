#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace orvel {

class NetworkRequestManager;
namespace rx {
class Scheduler;
}

// The bytes of one image on the network and how far their download got, for a RemoteImage view.
//
// Given an address it starts in `loading` and downloads the bytes once, through the app's HTTP
// client (so the backend's pinning and certificate apply); then it sets `data` and afterwards
// `state` to `success` (whatever the bytes are: telling an image from other bytes is the view's
// job), or sets `state` to `failure` on any error: a transport failure, a status other than 2xx,
// an empty or over-long answer, or a download that outlasts the app's request time-outs (one
// that trickles in as much as one that stalls). Every change is announced to the publishers before it is made
// and to QML after, on the main thread. Nothing is cached: each loader downloads afresh.
class RemoteImageLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Setting another address starts over: the state goes back to `loading` and the bytes are
    // downloaded from the new address (the download still under way is cancelled).
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QByteArray data READ dataValue NOTIFY dataChanged)
    Q_PROPERTY(LoadState state READ stateValue NOTIFY stateChanged)

public:
    enum class LoadState { loading, success, failure };
    Q_ENUM(LoadState)

    // Downloads through the app's shared HTTP client on the main loop (as QML makes it).
    explicit RemoteImageLoader(QObject* parent = nullptr);
    // Downloads through `runner`, giving a download up after `timeout` in all; `scheduler`
    // delivers the outcome (the main loop in the app) and must outlive the loader.
    RemoteImageLoader(std::shared_ptr<NetworkRequestManager> runner, rx::Scheduler& scheduler,
                      std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~RemoteImageLoader() override;

    rx::Published<QByteArray> data;
    rx::Published<LoadState> state{LoadState::loading};

    QUrl address() const { return m_address; }
    void setAddress(const QUrl& address);
    QByteArray dataValue() const { return data.get(); }
    LoadState stateValue() const { return state.get(); }

Q_SIGNALS:
    void addressChanged();
    void dataChanged();
    void stateChanged();

private:
    void load();

    std::shared_ptr<NetworkRequestManager> m_runner;
    rx::Scheduler& m_scheduler;
    std::chrono::milliseconds m_timeout;
    QUrl m_address;
    rx::AnyCancellable m_download;
};

} // namespace orvel
