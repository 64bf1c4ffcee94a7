#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class AnalyticsUseCase;
class IdentityProviding;
class UserStore;
namespace rx {
class Scheduler;
}

// The create-account form of the sign-in sheet: a full name and an e-mail address prefilled from
// the signed-in user, their trimmed forms and checks, the consent tick and whether Create may be
// pressed. Create hands the trimmed texts to the user store; Cancel asks first and then turns the
// traveller into a signed-out guest.
class SignUpViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in view state")
    Q_PROPERTY(QString displayName READ displayNameValue WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString formattedDisplayName READ formattedDisplayNameValue NOTIFY formattedDisplayNameChanged)
    Q_PROPERTY(QString email READ emailValue WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString formattedEmail READ formattedEmailValue NOTIFY formattedEmailChanged)
    Q_PROPERTY(bool marketingConsent READ marketingConsentValue WRITE setMarketingConsent NOTIFY
                   marketingConsentChanged)
    Q_PROPERTY(bool isDisplayNameValid READ isDisplayNameValidValue NOTIFY isDisplayNameValidChanged)
    Q_PROPERTY(bool isEmailValid READ isEmailValidValue NOTIFY isEmailValidChanged)
    Q_PROPERTY(bool isUpdatingProfile READ isUpdatingProfileValue NOTIFY isUpdatingProfileChanged)
    Q_PROPERTY(bool canContinue READ canContinueValue NOTIFY canContinueChanged)
    Q_PROPERTY(QString flavour READ flavour CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    SignUpViewState(UserStore& userStore, IdentityProviding& identity, AnalyticsUseCase& analytics,
                    rx::Scheduler& scheduler, const QString& flavour, QObject* parent = nullptr);

    rx::Published<QString> displayName;
    rx::Published<QString> formattedDisplayName;
    rx::Published<QString> email;
    rx::Published<QString> formattedEmail;
    rx::Published<bool> marketingConsent{false};
    rx::Published<bool> isDisplayNameValid{true};
    rx::Published<bool> isEmailValid{true};
    rx::Published<bool> isUpdatingProfile{false};
    rx::Published<bool> canContinue{false};

    UserStore& userStore() const { return m_userStore; }

    QString displayNameValue() const { return displayName.get(); }
    void setDisplayName(const QString& value) { displayName = value; }
    QString formattedDisplayNameValue() const { return formattedDisplayName.get(); }
    QString emailValue() const { return email.get(); }
    void setEmail(const QString& value) { email = value; }
    QString formattedEmailValue() const { return formattedEmail.get(); }
    bool marketingConsentValue() const { return marketingConsent.get(); }
    void setMarketingConsent(bool value) { marketingConsent = value; }
    bool isDisplayNameValidValue() const { return isDisplayNameValid.get(); }
    bool isEmailValidValue() const { return isEmailValid.get(); }
    bool isUpdatingProfileValue() const { return isUpdatingProfile.get(); }
    bool canContinueValue() const { return canContinue.get(); }
    QString flavour() const { return m_flavour; }
    QVariantMap texts() const;

    // The step came on screen.
    Q_INVOKABLE void appeared();
    // Create: sends the trimmed name and e-mail (only while canContinue holds).
    Q_INVOKABLE void createAccount();
    // Cancel: queues the confirmation whose Yes leaves sign-up as a signed-out guest.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void toggleConsent() { marketingConsent = !marketingConsent.get(); }
    // The consent text's privacy link: the privacy page in the web sheet in the "orvel" flavour
    // (whose in-app chat is never set up), the chat's privacy article elsewhere.
    Q_INVOKABLE void openPrivacyNotice();

    // Trims the Unicode white space and line breaks at both ends.
    static QString trimmed(const QString& text);
    // Two or more words of ASCII letters and hyphens, one white-space character between words.
    static bool isValidName(const QString& formatted);
    static bool isValidEmail(const QString& formatted);

Q_SIGNALS:
    void displayNameChanged();
    void formattedDisplayNameChanged();
    void emailChanged();
    void formattedEmailChanged();
    void marketingConsentChanged();
    void isDisplayNameValidChanged();
    void isEmailValidChanged();
    void isUpdatingProfileChanged();
    void canContinueChanged();

private:
    UserStore& m_userStore;
    IdentityProviding& m_identity;
    AnalyticsUseCase& m_analytics;
    QString m_flavour;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
