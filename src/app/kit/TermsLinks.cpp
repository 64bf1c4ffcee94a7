/*
 * Sends the terms and privacy links to a web page or a chat article, depending on the flavour.
 * openTerms() and openPrivacy() pass their own url, title and article id to open(), which picks
 * the route; presentPage() serves the page route and needs no instance.
 */
#include "TermsLinks.h"

#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "app/common/WebPages.h"

namespace orvel::kit {

TermsLinks::TermsLinks(QObject* parent)
    : QObject(parent)
    , m_termsTitle(LocalizedString::UserOnboarding::terms_of_use())
    , m_privacyTitle(LocalizedString::UserOnboarding::privacy_notice()) {}

void TermsLinks::openTerms() {
    open(m_termsUrl, m_termsTitle, m_termsArticleId);
}

void TermsLinks::openPrivacy() {
    open(m_privacyUrl, m_privacyTitle, m_privacyArticleId);
}

void TermsLinks::open(const QString& url, const QString& title, const QString& articleId) {
    // The match is exact and case-sensitive, so an empty flavour or "Orvel" takes the chat route.
    if (m_flavour != QLatin1String("orvel")) {
        emit chatArticleRequested(articleId);
        return;
    }
    // The result is dropped, so a malformed link leaves only the printed line.
    presentPage(url, title);
}

QString TermsLinks::joiningText() {
    return QLatin1Char(' ') + LocalizedString::Shared::and_() + QLatin1Char(' ');
}

std::optional<WebViewItem> TermsLinks::presentPage(const QString& link, const QString& title) {
    const QUrl page = WebPages::pageUrl(link);
    // A build whose link is missing or malformed has no page to show: say so, open nothing.
    if (page.isEmpty()) {
        print(QStringLiteral("The link \"%1\" is not an address").arg(link));
        return std::nullopt;
    }
    const WebViewItem item{title, page};
    WebPages::present(WebPageRequest{item.title, item.url});
    return item;
}

} // namespace orvel::kit

#include "moc_TermsLinks.cpp"
