#pragma once

#include "WebViewItem.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel::kit {

// Where the terms-of-use and privacy links of the terms line lead. In the "orvel" flavour a link
// opens its page in the window's web sheet (a WebViewItem titled with the page's name: "terms of
// use" and "privacy notice" unless set); in every other flavour it asks the
// caller to open a help-centre article of the in-app chat by id. A link that is a path names a
// page of the backend.
class TermsLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString flavour MEMBER m_flavour NOTIFY configurationChanged)
    Q_PROPERTY(QString termsUrl MEMBER m_termsUrl NOTIFY configurationChanged)
    Q_PROPERTY(QString privacyUrl MEMBER m_privacyUrl NOTIFY configurationChanged)
    Q_PROPERTY(QString termsArticleId MEMBER m_termsArticleId NOTIFY configurationChanged)
    Q_PROPERTY(QString privacyArticleId MEMBER m_privacyArticleId NOTIFY configurationChanged)
    Q_PROPERTY(QString termsTitle MEMBER m_termsTitle NOTIFY configurationChanged)
    Q_PROPERTY(QString privacyTitle MEMBER m_privacyTitle NOTIFY configurationChanged)

public:
    explicit TermsLinks(QObject* parent = nullptr);

    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();

    // Shows the page `link` (an address, or a path of the backend) titled `title` in the window's
    // web sheet. A missing or malformed link shows nothing: the answer is empty.
    static std::optional<WebViewItem> presentPage(const QString& link, const QString& title);
    // The words between the two links: the localised "and" with a space either side.
    static QString joiningText();

signals:
    void configurationChanged();
    void chatArticleRequested(const QString& articleId);

private:
    void open(const QString& url, const QString& title, const QString& articleId);

    QString m_flavour = QStringLiteral("orvel");
    QString m_termsUrl, m_privacyUrl, m_termsArticleId, m_privacyArticleId, m_termsTitle, m_privacyTitle;
};

} // namespace orvel::kit
