#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>

namespace orvel {

class AppContainerViewState;
namespace rx {
class Scheduler;
}

// Opens and closes the sign-in sheet as the app-wide sign-in channel asks: repeated requests
// count once, and each change reaches the gate on a later turn of the main loop. The sheet's
// view animates the change (ease-in, 0.3 s).
class AppContainerCoordinator : public QObject {
    Q_OBJECT
public:
    AppContainerCoordinator(AppContainerViewState& viewState, rx::Scheduler& scheduler,
                            QObject* parent = nullptr);

private:
    AppContainerViewState& m_viewState;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
