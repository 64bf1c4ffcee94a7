#include "TermsLinks.h"

#include <cstdio>

namespace orvel::kit {

TermsLinks::TermsLinks(QObject* parent) : QObject(parent) {}

void TermsLinks::openTerms() {
    open(m_termsUrl, m_termsTitle, m_termsArticleId);
}

void TermsLinks::openPrivacy() {
    open(m_privacyUrl, m_privacyTitle, m_privacyArticleId);
}

void TermsLinks::open(const QString& url, const QString& title, const QString& articleId) {
    if (m_flavour != QLatin1String("orvel")) {
        emit chatArticleRequested(articleId);
        return;
    }
    const QUrl page(url, QUrl::StrictMode);
    // A build whose link is missing or malformed has no page to show: say so, open nothing.
    if (!page.isValid() || page.isRelative()) {
        std::fprintf(stderr, "orvel kit: the link \"%s\" is not an absolute address\n", qPrintable(url));
        return;
    }
    emit webViewItemRequested(WebViewItem{title, page});
}

} // namespace orvel::kit
