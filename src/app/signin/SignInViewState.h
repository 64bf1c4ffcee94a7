#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class IdentityProviding;
class NotificationCenter;
class UserStore;

// The state of one sign-in sheet, made afresh each time the sheet opens. For now the sheet only
// offers its way out: the phone-number and code steps come with the sign-in screens.
class SignInViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up gate when the sheet opens")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString closeText READ closeText CONSTANT)

public:
    SignInViewState(UserStore& userStore, IdentityProviding& identity, NotificationCenter& notifications,
                    QObject* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString closeText() const;

    // The sheet's close button: a traveller signed in part-way becomes a guest again and is signed
    // out; in every case the sheet closes, the code step ends and whoever waited for a sign-in
    // hears that it was cancelled.
    Q_INVOKABLE void close();

private:
    UserStore& m_userStore;
    IdentityProviding& m_identity;
    NotificationCenter& m_notifications;
};

} // namespace orvel
