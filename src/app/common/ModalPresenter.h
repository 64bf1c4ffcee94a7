#pragma once

#include "platform/foundation/Result.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QUrl>
#include <QVariantMap>

namespace orvel {

// How a modal view covers the app and how it comes in (the senders use over-current-context with
// a cross-dissolve).
enum class ModalPresentationStyle { FullScreen, OverFullScreen, OverCurrentContext, PageSheet, FormSheet };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve, FlipHorizontal };

// A view to present modally over the whole app: a QML file and the properties it is created with
// (a view state object may be passed as a QObject*).
struct Modal {
    QUrl view;
    QVariantMap properties;
    ModalPresentationStyle presentationStyle = ModalPresentationStyle::OverCurrentContext;
    ModalTransitionStyle transitionStyle = ModalTransitionStyle::CrossDissolve;
};

// The app-wide modal channel; its only subscriber is the root view, which presents and dismisses.
// A request sent while nothing subscribes is lost. Send on the main thread.
namespace ModalPresenter {
const rx::PassthroughSubject<Modal>& presentModalPublisher();
// Asks the root view to dismiss whatever it presents.
const rx::PassthroughSubject<Unit>& dismissModalPublisher();
} // namespace ModalPresenter

} // namespace orvel
