#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

Q_MOC_INCLUDE("dashboard/SettingsViewState.h")

namespace orvel {

class AnalyticsUseCase;
class IdentityProviding;
class SettingsViewState;
class UserStore;

// The side settings menu: what it shows (account controls by sign-in state, flavour and
// configuration, about links, version, device id) and what its rows do. Web pages and the
// deactivate-account mail go through the menu's SettingsViewState; alerts through the app's alert
// queue. Main thread.
class SettingsMenuController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::SettingsViewState* viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY accountChanged)
    Q_PROPERTY(bool showsAccountSection READ showsAccountSection CONSTANT)
    Q_PROPERTY(bool showsReportABug READ showsReportABug CONSTANT)
    Q_PROPERTY(QString incentiveText READ incentiveText NOTIFY accountChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString logoName READ logoName CONSTANT)
    Q_PROPERTY(QSizeF logoSize READ logoSize CONSTANT)
    Q_PROPERTY(QString deviceId READ deviceId CONSTANT)

public:
    struct Services {
        UserStore* userStore = nullptr;
        IdentityProviding* identity = nullptr;
        AnalyticsUseCase* analytics = nullptr;
        bool isOrvel = false;
        bool isZelvi = false;
        QString flavourName;
        // Whether the launch configuration carries the favourites feature (read once, at opening).
        std::function<bool()> favouritesOn;
        // Whether the desktop can hand a mail to a mail application. It may block for seconds:
        // the menu calls it on a worker thread.
        std::function<bool()> canSendMail;
        QString deviceId;
        QString version;
        QString build;

        // The app's shared session, identity service, analytics, bundle and configuration.
        static Services shared();
    };

    explicit SettingsMenuController(QObject* parent = nullptr);
    SettingsMenuController(Services services, QObject* parent = nullptr);
    ~SettingsMenuController() override;

    SettingsViewState* viewState() const { return m_viewState; }
    void setViewState(SettingsViewState* state);
    bool isSignedIn() const;
    bool showsAccountSection() const { return m_showsAccountSection; }
    bool showsReportABug() const { return !m_services.isOrvel; }
    QString incentiveText() const;
    QString versionText() const;
    QString logoName() const;
    QSizeF logoSize() const;
    QString deviceId() const { return m_services.deviceId; }

    Q_INVOKABLE void signIn();
    // Asks first (an action sheet); confirming makes the traveller a guest without a user.
    Q_INVOKABLE void logOut();
    void confirmLogOut();
    // Asks first; confirming prepares the request mail to the support address.
    Q_INVOKABLE void deactivateAccount();
    void confirmDeactivateAccount();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void openFaq();
    Q_INVOKABLE void reportABug();
    // The mail sheet: the prepared mail goes to the desktop's mail application.
    Q_INVOKABLE void composeMail();

    // The device id shown in the menu: the one the requests send as "deviceId".
    static QString installIdentifier();

Q_SIGNALS:
    void viewStateChanged();
    void accountChanged();

private:
    void openPage(const QString& title, const QString& address);
    void showContactSupport();
    void prepareDeactivateMail();

    Services m_services;
    QPointer<SettingsViewState> m_viewState;
    bool m_showsAccountSection = false;
};

} // namespace orvel
