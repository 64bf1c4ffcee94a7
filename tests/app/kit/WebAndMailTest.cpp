#include "MailClient.h"
#include "TermsLinks.h"
#include "app/common/UrlOpener.h"
#include "WebViewItem.h"
#include "WebViewState.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrlQuery>

using namespace orvel::kit;
using Nav = WebViewState::NavigationType;
using Decision = WebViewState::Decision;

namespace {

// Records what the kit hands to the desktop, and answers as told.
struct RecordingOpener {
    QList<QUrl> opened;
    bool accept = true;
    orvel::UrlOpener::Function previous;
    RecordingOpener() {
        previous = orvel::UrlOpener::setOpenerForTesting([this](const QUrl& url) {
            opened << url;
            return accept;
        });
    }
    ~RecordingOpener() { orvel::UrlOpener::setOpenerForTesting(std::move(previous)); }
};

TEST(WebViewItem, IdentityIsTheAddressAndAMissingTitleIsEmpty) {
    const WebViewItem a{QStringLiteral("Terms"), QUrl(QStringLiteral("https://example.org/terms"))};
    const WebViewItem b{std::nullopt, QUrl(QStringLiteral("https://example.org/terms"))};
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.displayTitle(), QString());
    EXPECT_NE(a, (WebViewItem{QStringLiteral("Terms"), QUrl(QStringLiteral("https://example.org/privacy"))}));
}

TEST(WebViewState, NavigationPolicy) {
    RecordingOpener opener;
    const QUrl first(QStringLiteral("https://example.org/terms"));
    const QUrl other(QStringLiteral("https://example.org/other"));
    const QUrl maps(QStringLiteral("maps:?q=Central"));
    struct Case {
        bool canNavigate;
        QUrl url;
        Nav type;
        Decision decision;
    };
    const Case cases[] = {
        {true, other, Nav::LinkActivated, Decision::Allow},
        {true, maps, Nav::LinkActivated, Decision::Allow},
        {false, first, Nav::Other, Decision::Allow},
        {false, first, Nav::Reload, Decision::Allow},
        {false, first, Nav::LinkActivated, Decision::Cancel}, // even a link to the first page
        {false, other, Nav::Other, Decision::Cancel},          // a redirect
        {false, QUrl(), Nav::LinkActivated, Decision::Allow},  // no address
    };
    for (const Case& c : cases) {
        WebViewState state(first, true, false, c.canNavigate);
        EXPECT_EQ(state.decidePolicy(c.url, c.type), c.decision) << c.url.toString().toStdString() << c.canNavigate;
    }
    ASSERT_EQ(opener.opened.size(), 1); // only the "maps" link went to the desktop
    EXPECT_EQ(opener.opened.front(), maps);
}

TEST(WebViewState, PolicyReadsCanNavigateAtEveryDecision) {
    RecordingOpener opener;
    const QUrl first(QStringLiteral("https://example.org/a"));
    WebViewState state(first, true, false, true);
    EXPECT_EQ(state.decidePolicy(QUrl(QStringLiteral("https://example.org/b")), Nav::LinkActivated), Decision::Allow);
    state.setCanNavigate(false);
    EXPECT_EQ(state.decidePolicy(QUrl(QStringLiteral("https://example.org/b")), Nav::LinkActivated), Decision::Cancel);
}

TEST(WebViewState, LoadingEndsWhetherTheBrowserTookThePageOrNot) {
    for (bool accept : {true, false}) {
        RecordingOpener opener;
        opener.accept = accept;
        const QUrl page(QStringLiteral("https://example.org/faq"));
        WebViewState state(page, true, false, true);
        EXPECT_TRUE(state.isLoading()); // reload is unavailable until the first load ends
        state.refresh();                // nothing before the first load
        EXPECT_TRUE(opener.opened.isEmpty());
        state.load();
        EXPECT_FALSE(state.isLoading());
        EXPECT_FALSE(state.canGoBack());
        state.refresh();
        EXPECT_EQ(opener.opened, (QList<QUrl>{page, page}));
        state.setUrl(QUrl(QStringLiteral("https://example.org/elsewhere"))); // the first page is fixed once loaded
        EXPECT_EQ(state.url(), page);
    }
}

TEST(MailClient, IdentityJoinsWithoutSeparatorsAndIgnoresHtml) {
    const MailClientContent a{{QStringLiteral("ab"), QStringLiteral("c")}, QStringLiteral("S"), QStringLiteral("B"), false};
    const MailClientContent b{{QStringLiteral("a"), QStringLiteral("bc")}, QStringLiteral("S"), QStringLiteral("B"), true};
    EXPECT_EQ(a.id(), QStringLiteral("abcSB"));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ((MailClientContent{{QStringLiteral("x@y.org")}, std::nullopt, std::nullopt, true}).id(), QStringLiteral("x@y.org"));
}

TEST(MailClient, MailtoLinkKeepsEveryTextIntact) {
    const MailClientContent content{{QStringLiteral("support@orvel.example"), QStringLiteral("team+ops@orvel.example")},
                                    QStringLiteral("Close my account & data?"),
                                    QStringLiteral("Hello,\nplease delete #42 = me + my trips.\n100% sure"),
                                    false};
    const QUrl url = MailClient::mailtoUrl(content);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("support@orvel.example,team+ops@orvel.example"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), *content.subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), *content.body);
    EXPECT_EQ(query.queryItems().size(), 2);
    // Without subject and body only the addressees are filled.
    EXPECT_EQ(MailClient::mailtoUrl({{QStringLiteral("a@b.org")}, std::nullopt, std::nullopt, true}).toString(),
              QStringLiteral("mailto:a@b.org"));
}

struct Provider final : MailClientContentProvider {
    std::optional<MailClientContent> content;
    std::optional<MailClientContent> mailClientContent() const override { return content; }
    void setMailClientContent(std::optional<MailClientContent> c) override { content = std::move(c); }
};

TEST(MailClient, ComposingClearsTheContentWhateverTheOutcome) {
    for (bool accept : {true, false}) {
        RecordingOpener opener;
        opener.accept = accept;
        Provider provider;
        provider.content = MailClientContent{{QStringLiteral("a@b.org")}, QStringLiteral("Hi"), std::nullopt, false};
        EXPECT_EQ(MailClient::compose(provider), accept);
        EXPECT_FALSE(provider.content.has_value());
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(opener.opened.front().toString(), QStringLiteral("mailto:a@b.org?subject=Hi"));
    }
}

TEST(TermsLinks, OrvelOpensTheWebSheetOtherFlavoursTheChatArticle) {
    TermsLinks links;
    links.setProperty("termsUrl", QStringLiteral("https://orvel.example/terms"));
    links.setProperty("privacyUrl", QStringLiteral("https://orvel.example/privacy"));
    links.setProperty("termsTitle", QStringLiteral("Terms of Use"));
    links.setProperty("privacyTitle", QStringLiteral("Privacy Notice"));
    links.setProperty("termsArticleId", QStringLiteral("1001"));
    links.setProperty("privacyArticleId", QStringLiteral("1002"));
    QSignalSpy items(&links, &TermsLinks::webViewItemRequested);
    QSignalSpy articles(&links, &TermsLinks::chatArticleRequested);

    links.openPrivacy();
    ASSERT_EQ(items.count(), 1);
    const auto item = items.takeFirst().at(0).value<WebViewItem>();
    EXPECT_EQ(item.displayTitle(), QStringLiteral("Privacy Notice"));
    EXPECT_EQ(item.url, QUrl(QStringLiteral("https://orvel.example/privacy")));

    for (const char* flavour : {"zelvi", "pell"}) {
        links.setProperty("flavour", QString::fromLatin1(flavour));
        links.openTerms();
        ASSERT_EQ(articles.count(), 1);
        EXPECT_EQ(articles.takeFirst().at(0).toString(), QStringLiteral("1001"));
    }
    EXPECT_EQ(items.count(), 0);

    // A build with a malformed link opens nothing rather than an empty page.
    links.setProperty("flavour", QStringLiteral("orvel"));
    links.setProperty("termsUrl", QStringLiteral("not a link"));
    links.openTerms();
    EXPECT_EQ(items.count(), 0);
}

} // namespace
