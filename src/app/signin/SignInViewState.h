#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"
#include "signin/SignUpViewState.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvel {

class AnalyticsUseCase;
class IdentityProviding;
class NotificationCenter;
class UserStore;
namespace rx {
class Scheduler;
}

// The state of one sign-in sheet, made afresh each time the sheet opens: the typed mobile number
// and code, the normalised number and both checks, and mirrors of the session's flags, from which
// the sheet picks its step. The actions call the user store; the flags it publishes bring the
// sheet on.
class SignInViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up gate when the sheet opens")
    Q_PROPERTY(QString phoneNumber READ phoneNumberValue WRITE setPhoneNumber NOTIFY phoneNumberChanged)
    Q_PROPERTY(QString formattedPhoneNumber READ formattedPhoneNumberValue NOTIFY formattedPhoneNumberChanged)
    Q_PROPERTY(bool isPhoneNumberValid READ isPhoneNumberValidValue NOTIFY isPhoneNumberValidChanged)
    Q_PROPERTY(QString verificationCode READ verificationCodeValue WRITE setVerificationCode NOTIFY
                   verificationCodeChanged)
    Q_PROPERTY(bool hasValidVerificationCode READ hasValidVerificationCodeValue NOTIFY
                   hasValidVerificationCodeChanged)
    Q_PROPERTY(
        bool isVerifyingPhoneNumber READ isVerifyingPhoneNumberValue NOTIFY isVerifyingPhoneNumberChanged)
    Q_PROPERTY(
        bool hasVerifiedPhoneNumber READ hasVerifiedPhoneNumberValue NOTIFY hasVerifiedPhoneNumberChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedInValue NOTIFY isSignedInChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningInValue NOTIFY isSigningInChanged)
    Q_PROPERTY(bool requiresSignUp READ requiresSignUpValue NOTIFY requiresSignUpChanged)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY canVerifyChanged)
    Q_PROPERTY(QString codeHeading READ codeHeading NOTIFY formattedPhoneNumberChanged)
    Q_PROPERTY(orvel::SignUpViewState* signUpViewState READ signUpViewState CONSTANT)
    Q_PROPERTY(QString flavour READ flavour CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // The step the sheet shows.
    enum class Step { PhoneNumber, VerificationCode, CreateAccount, Loading };
    Q_ENUM(Step)

    // With the main loop, the shared analytics and the flavour of the bundle.
    SignInViewState(UserStore& userStore, IdentityProviding& identity, NotificationCenter& notifications,
                    QObject* parent = nullptr);
    SignInViewState(UserStore& userStore, IdentityProviding& identity, NotificationCenter& notifications,
                    rx::Scheduler& scheduler, AnalyticsUseCase& analytics, const QString& flavour,
                    QObject* parent = nullptr);

    rx::Published<bool> isVerifyingPhoneNumber{false};
    rx::Published<bool> hasVerifiedPhoneNumber{false};
    rx::Published<bool> isSignedIn{false};
    rx::Published<bool> isSigningIn{false};
    rx::Published<QString> phoneNumber;
    rx::Published<QString> formattedPhoneNumber;
    rx::Published<bool> isPhoneNumberValid{false};
    rx::Published<QString> verificationCode;
    rx::Published<bool> hasValidVerificationCode{false};
    rx::Published<bool> requiresSignUp{false};

    QString phoneNumberValue() const { return phoneNumber.get(); }
    void setPhoneNumber(const QString& value) { phoneNumber = value; }
    QString formattedPhoneNumberValue() const { return formattedPhoneNumber.get(); }
    bool isPhoneNumberValidValue() const { return isPhoneNumberValid.get(); }
    QString verificationCodeValue() const { return verificationCode.get(); }
    void setVerificationCode(const QString& value) { verificationCode = value; }
    bool hasValidVerificationCodeValue() const { return hasValidVerificationCode.get(); }
    bool isVerifyingPhoneNumberValue() const { return isVerifyingPhoneNumber.get(); }
    bool hasVerifiedPhoneNumberValue() const { return hasVerifiedPhoneNumber.get(); }
    bool isSignedInValue() const { return isSignedIn.get(); }
    bool isSigningInValue() const { return isSigningIn.get(); }
    bool requiresSignUpValue() const { return requiresSignUp.get(); }

    Step step() const;
    // Continue may be pressed: a valid number and no request running.
    bool canContinue() const { return isPhoneNumberValid.get() && !isVerifyingPhoneNumber.get(); }
    // Verify may be pressed: a code typed and no sign-in running.
    bool canVerify() const { return hasValidVerificationCode.get() && !isSigningIn.get(); }
    // "We've sent a code to +61412345678".
    QString codeHeading() const;
    // Made on first use and kept, so the form keeps what was typed for this sheet's life.
    SignUpViewState* signUpViewState();
    QString flavour() const { return m_flavour; }
    QVariantMap texts() const;

    // The sheet came on screen, or went.
    Q_INVOKABLE void sheetAppeared();
    Q_INVOKABLE void sheetDisappeared();
    // Continue: asks for a code for the normalised number.
    Q_INVOKABLE void continueWithPhoneNumber();
    // The number step's info button.
    Q_INVOKABLE void showPhoneNumberInfo();
    // Verify: signs in with the code as typed.
    Q_INVOKABLE void verifyCode();
    // Back from the code step to the number step; number and code stay. The sign-in goes on, so
    // nobody waiting for it is told it was cancelled.
    Q_INVOKABLE void reEnterMobile();
    // The number and code fields: editing began or ended, and their commit action. Each writes
    // its debug line ("Editing Changed", "On Commit"); the fields accept the commit action but
    // never call it.
    Q_INVOKABLE void fieldEditingChanged() const;
    Q_INVOKABLE void fieldCommitted() const;
    // The terms line's links outside orvel (orvel's open their page in the web sheet).
    Q_INVOKABLE void openChatArticle(const QString& articleId);

    // The sheet's Cancel: a traveller signed in part-way becomes a guest again and is signed
    // out; in every case the sheet closes, the code step ends and whoever waited for a sign-in
    // hears that it was cancelled.
    Q_INVOKABLE void close();

    // The typed number's normalised form is an acceptable mobile number.
    static bool isValidPhoneNumber(const QString& formatted);

Q_SIGNALS:
    void phoneNumberChanged();
    void formattedPhoneNumberChanged();
    void isPhoneNumberValidChanged();
    void verificationCodeChanged();
    void hasValidVerificationCodeChanged();
    void isVerifyingPhoneNumberChanged();
    void hasVerifiedPhoneNumberChanged();
    void isSignedInChanged();
    void isSigningInChanged();
    void requiresSignUpChanged();
    void stepChanged();
    void canContinueChanged();
    void canVerifyChanged();

private:
    UserStore& m_userStore;
    IdentityProviding& m_identity;
    NotificationCenter& m_notifications;
    rx::Scheduler& m_scheduler;
    AnalyticsUseCase& m_analytics;
    QString m_flavour;
    SignUpViewState* m_signUpViewState = nullptr;
    bool m_shown = false;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
