#pragma once

#include "platform/reactive/Published.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class IdentityProviding;
class UserDefaults;

// The card store of the map screen, as far as the start-up gate needs it: whether the first-run
// hand-over to the map is done. True from the start on every launch after the first; a first
// launch signs out any identity session left from an earlier installation. The cards themselves
// come with the map screen.
class CardPresentationStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root container")
    Q_PROPERTY(bool isOnboardingShown READ isOnboardingShownValue NOTIFY isOnboardingShownChanged)

public:
    CardPresentationStore(UserDefaults& defaults, IdentityProviding& identity, QObject* parent = nullptr);

    rx::Published<bool> isOnboardingShown{false};
    bool isOnboardingShownValue() const { return isOnboardingShown.get(); }

Q_SIGNALS:
    void isOnboardingShownChanged();
};

} // namespace orvel
