/*
 * Exercises the in-app web sheet, its page policy and the mail hand-off by calling the entry
 * points a page view or a user would trigger, so no page is loaded and no desktop program starts.
 * A request travels from the terms links, a help article or a direct call over the web-page
 * channel to the sheet's store, while the page state decides on navigation, title, loading and
 * time limit. Addresses meant for the desktop end in a recorder. The recorder's hook, the backend
 * address in the environment and the shared chat service belong to the whole process, so a test
 * that sets one has to undo it before the next test runs.
 */
#include "MailClient.h"
#include "RecordingAnalytics.h"
#include "TermsLinks.h"
#include "WebPageCertificate.h"
#include "WebSheetStore.h"
#include "WebViewItem.h"
#include "WebViewState.h"
#include "app/common/ChatService.h"
#include "app/common/LocalizedString.h"
#include "app/common/UrlOpener.h"
#include "app/common/WebPages.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QUrlQuery>

using namespace orvel::kit;
using Nav = WebViewState::NavigationType;
using Decision = WebViewState::Decision;

namespace {

// Records what the kit hands to the desktop, and answers as told.
struct RecordingOpener {
    QList<QUrl> opened;
    // Read at the moment of each call rather than when the recorder is installed, so a test can
    // set it after construction and still steer the answer its caller gets.
    bool accept = true;
    // The opener that was in place before this one. Handing it back on destruction lets a recorder
    // made in a loop body or nested in another unwind in the right order.
    orvel::UrlOpener::Function previous;
    RecordingOpener() {
        // The installed function holds a pointer to this object, so the recorder must stay where
        // it was built: a copy or a move would leave the hook writing to the old address.
        previous = orvel::UrlOpener::setOpenerForTesting([this](const QUrl& url) {
            opened << url;
            return accept;
        });
    }
    // Runs before the members are destroyed, so the hook is replaced while the list it writes to
    // still exists.
    ~RecordingOpener() { orvel::UrlOpener::setOpenerForTesting(std::move(previous)); }
};

TEST(WebViewItem, IdentityIsTheAddressAndAMissingTitleIsEmpty) {
    const WebViewItem a{QStringLiteral("Terms"), QUrl(QStringLiteral("https://example.org/terms"))};
    // Same address as the item above but no title at all, so the equality below can hold only if
    // the title is left out of the comparison.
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
    // Each row is the restriction flag, the requested address, how it was asked for, and the
    // expected answer. With navigation off, the first page passes as a programmatic load or a
    // reload but not as a link, so the address alone does not decide; the kind of navigation
    // counts too.
    const Case cases[] = {
        {true, other, Nav::LinkActivated, Decision::Allow},
        {true, maps, Nav::LinkActivated, Decision::Cancel}, // the app's own map instead
        {false, maps, Nav::LinkActivated, Decision::Cancel},
        {false, first, Nav::Other, Decision::Allow},
        {false, first, Nav::Reload, Decision::Allow},
        {false, first, Nav::LinkActivated, Decision::Cancel}, // even a link to the first page
        {false, other, Nav::Other, Decision::Cancel},         // a redirect
        {false, QUrl(), Nav::LinkActivated, Decision::Allow}, // no address
    };
    QList<QUrl> mapRequests;
    // Subscribed before the first decision and kept in a named variable, because the requests are
    // collected across the whole table and compared once at the end.
    const orvel::rx::AnyCancellable watch =
        orvel::WebPages::mapRequests().sink([&mapRequests](const QUrl& url) { mapRequests << url; });
    for (const Case& c : cases) {
        // A fresh state for each row keeps one decision from influencing the next.
        WebViewState state(first, true, false, c.canNavigate);
        EXPECT_EQ(state.decidePolicy(c.url, c.type), c.decision)
            << c.url.toString().toStdString() << c.canNavigate;
    }
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing goes to the desktop";
    // Two rows carry the map address and both are cancelled, yet one request is expected: the row
    // with navigation off has to be refused without announcing anything.
    EXPECT_EQ(mapRequests, QList<QUrl>{maps}) << "only an open page's map link asks for the map";
}

// The sheet's title is the link's over the first page (wherever in it) and the page's own
// elsewhere; it follows the page back.
TEST(WebViewState, TheTitleFollowsThePageShown) {
    const QUrl first(QStringLiteral("https://example.org/pages/terms"));
    WebViewState state(first, true, false, true);
    QSignalSpy changes(&state, &WebViewState::titleChanged);
    state.setFirstPageTitle(QStringLiteral("Terms of Use"));
    EXPECT_EQ(state.title(), QStringLiteral("Terms of Use")) << "before anything loads";
    // Differs from the first page only in its fragment, so it still counts as the first page and
    // the page's own title "Terms" is passed over.
    state.pageShown(QUrl(QStringLiteral("https://example.org/pages/terms#privacy")), QStringLiteral("Terms"));
    EXPECT_EQ(state.title(), QStringLiteral("Terms of Use"));
    state.pageShown(QUrl(QStringLiteral("https://example.org/pages/privacy")),
                    QStringLiteral("Privacy notice"));
    EXPECT_EQ(state.title(), QStringLiteral("Privacy notice"));
    state.pageShown(first, QStringLiteral("Terms"));
    EXPECT_EQ(state.title(), QStringLiteral("Terms of Use"));
    // The three changes are the link's title being set, the move to the privacy page, and the
    // return. Showing the fragment address left the title as it was and must not signal.
    EXPECT_EQ(changes.count(), 3);
}

TEST(WebViewState, PolicyReadsCanNavigateAtEveryDecision) {
    RecordingOpener opener;
    const QUrl first(QStringLiteral("https://example.org/a"));
    WebViewState state(first, true, false, true);
    // This address is asked about twice with the same kind of navigation, so the flag flipped in
    // between is the one thing that can turn the answer from Allow to Cancel.
    EXPECT_EQ(state.decidePolicy(QUrl(QStringLiteral("https://example.org/b")), Nav::LinkActivated),
              Decision::Allow);
    state.setCanNavigate(false);
    EXPECT_EQ(state.decidePolicy(QUrl(QStringLiteral("https://example.org/b")), Nav::LinkActivated),
              Decision::Cancel);
}

// Loading is on from creation until the first load ends, whether it succeeded or failed; back
// follows the page's history; reload and back do nothing until a page view attached.
TEST(WebViewState, LoadingStateAndActionsFollowThePage) {
    const QUrl page(QStringLiteral("https://example.org/faq"));
    for (bool succeeds : {true, false}) {
        WebViewState state(page, true, false, true);
        QSignalSpy reloads(&state, &WebViewState::reloadRequested);
        QSignalSpy backs(&state, &WebViewState::goBackRequested);
        EXPECT_TRUE(state.isLoading());
        state.refresh();
        state.goBack();
        // Adding the two counts checks both signals at once, since neither can be negative.
        EXPECT_EQ(reloads.count() + backs.count(), 0) << "no page view yet";

        // The order matters from here: the address could be set freely before this call, and
        // reload and back requests are signalled only after it.
        ASSERT_TRUE(state.attachPage());
        EXPECT_FALSE(state.attachPage()) << "a second page view is not wired to this state";
        state.setUrl(QUrl(QStringLiteral("https://example.org/elsewhere")));
        EXPECT_EQ(state.url(), page) << "the first page is fixed once a page attached";
        state.didStartProvisionalNavigation();
        if (succeeds)
            state.didFinishNavigation(false);
        else
            state.didFailNavigation(false);
        EXPECT_FALSE(state.isLoading()) << "reload becomes available either way";
        EXPECT_FALSE(state.canGoBack());
        state.refresh();
        EXPECT_EQ(reloads.count(), 1);

        // A followed link finishing gives a previous page.
        state.didStartProvisionalNavigation();
        EXPECT_TRUE(state.isLoading());
        // The argument tells whether the page has a previous entry. The first load passed false
        // and left back unavailable; this one passes true and enables it.
        state.didFinishNavigation(true);
        EXPECT_TRUE(state.canGoBack());
        state.goBack();
        EXPECT_EQ(backs.count(), 1);

        // The engine's history arrives after the load ended; during a load it waits for the end.
        state.didStartProvisionalNavigation();
        state.pageHistoryChanged(false);
        EXPECT_TRUE(state.canGoBack()) << "not while loading";
        state.didFinishNavigation(true);
        // The same report that was held back during the load is repeated now that the load has
        // ended, and this time it takes effect at once.
        state.pageHistoryChanged(false);
        EXPECT_FALSE(state.canGoBack());
    }
}

// The 60 seconds belong to the first load: it is stopped when it runs over, timed from its start
// whatever redirects or further starts come in the meantime; once it ended, later loads run
// without a limit, however long they take.
TEST(WebViewState, OnlyTheFirstLoadHasSixtySeconds) {
    using namespace std::chrono_literals;
    const QUrl page(QStringLiteral("https://example.org/faq"));
    for (bool firstLoadEnds : {false, true}) {
        SCOPED_TRACE(firstLoadEnds ? "the first load ended" : "the first load hangs");
        orvel::rx::VirtualScheduler scheduler;
        WebViewState state(page, true, false, true);
        // Put in place before the page attaches and the first load starts, so the limit is
        // measured in virtual time and the minutes below pass without waiting.
        state.setScheduler(scheduler);
        QSignalSpy stops(&state, &WebViewState::stopLoadingRequested);
        ASSERT_TRUE(state.attachPage());
        state.didStartProvisionalNavigation();
        scheduler.advanceBy(30s);
        if (firstLoadEnds)
            state.didFinishNavigation(false);
        // Comes at 30 s. If a further start restarted the clock, the stop would move to 90 s and
        // the check at 60 s would fail.
        state.didStartProvisionalNavigation(); // a redirect, or a link followed after the first load
        scheduler.advanceBy(29s);
        // 30 s and 29 s make 59 s, one second short of the limit, so no stop is due in either
        // pass.
        EXPECT_EQ(stops.count(), 0);
        scheduler.advanceBy(1s);
        EXPECT_EQ(stops.count(), firstLoadEnds ? 0 : 1) << "60 s after the first load started";
        scheduler.advanceBy(10min);
        // Ten minutes on, a hanging first load has been stopped once and not again. In the other
        // pass the load begun at 30 s is still open after more than ten minutes and has not been
        // stopped.
        EXPECT_EQ(stops.count(), firstLoadEnds ? 0 : 1);
    }
}

// Where no page can be drawn the loading state ends, and the page goes to the browser on request.
TEST(WebViewState, WithoutAPageViewTheBrowserIsOffered) {
    for (bool accept : {true, false}) {
        RecordingOpener opener;
        opener.accept = accept;
        const QUrl page(QStringLiteral("https://example.org/terms"));
        WebViewState state(page, true, false, true);
        // Stands for a page view that could not be created: loading has to end here, or the sheet
        // would go on waiting for a page that cannot come.
        state.pageUnavailable();
        EXPECT_FALSE(state.isLoading());
        EXPECT_TRUE(opener.opened.isEmpty()) << "nothing opens by itself";
        int alerts = 0;
        auto recording = orvel::OrvelAlert::presentAlertPublisher().sink([&](const auto&) { ++alerts; });
        // The desktop's answer is passed back to the caller, so a refusal shows up as false here
        // and not as an alert, which the count below confirms.
        EXPECT_EQ(state.openInBrowser(), accept);
        EXPECT_EQ(opener.opened, QList<QUrl>{page});
        EXPECT_EQ(alerts, 0) << "the sheet says it in its own words";
    }
}

// The page engine's kinds of navigation under both policies: the address set from code is the
// programmatic first load; a redirect, even to the first page, is cancelled under restriction.
TEST(WebViewState, PageEngineNavigationKinds) {
    RecordingOpener opener;
    const QUrl first(QStringLiteral("https://example.org/terms"));
    // The kind reaches the state as a plain integer. These names spell out the numbers used in the
    // table, so their values must stay in step with what the page engine passes.
    enum { link = 0, typed = 1, form = 2, backForward = 3, reload = 4, other = 5, redirect = 6 };
    struct Case {
        int kind;
        bool restricted;
    };
    // The flag is the answer expected under restriction; an unrestricted state has to accept all
    // seven kinds. The address is the first page throughout, so the kind alone makes the
    // difference: typed, reload and other pass, while link, form, history and redirect do not.
    const Case cases[] = {{link, false},  {typed, true}, {form, false},    {backForward, false},
                          {reload, true}, {other, true}, {redirect, false}};
    for (const Case& c : cases) {
        WebViewState open(first, true, false, true);
        WebViewState restricted(first, true, false, false);
        EXPECT_TRUE(open.acceptsPageNavigation(first, c.kind)) << c.kind;
        EXPECT_EQ(restricted.acceptsPageNavigation(first, c.kind), c.restricted) << c.kind;
    }
}

TEST(WebViewState, OnlyTheLoopbackBackendsPagesAreItsOwn) {
    qputenv("ORVEL_BACKEND_URL", "https://127.0.0.1:8123");
    struct Case {
        const char* url;
        bool own;
    };
    // The first row matches the backend's origin; each of the others departs from it in one
    // respect, the port, the scheme or the host, to show that every part has to agree.
    const Case cases[] = {
        {"https://127.0.0.1:8123/pages/terms", true},
        {"https://127.0.0.1:8124/pages/terms", false},
        {"http://127.0.0.1:8123/pages/terms", false},
        {"https://example.org/pages/terms", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebViewState::isLoopbackBackendPage(QUrl(QString::fromLatin1(c.url))), c.own) << c.url;
    // The page asked about next has exactly this origin, so a plain comparison of origins would
    // accept it. It is refused because the host is not a loopback address.
    qputenv("ORVEL_BACKEND_URL", "https://backend.example:8123");
    EXPECT_FALSE(
        WebViewState::isLoopbackBackendPage(QUrl(QStringLiteral("https://backend.example:8123/pages/terms"))))
        << "only on this machine";
    qunsetenv("ORVEL_BACKEND_URL");
}

// The web sheet overrides a certificate fault only for the loopback backend's pages and only where
// the app's client takes the page's certificate: the build's own, with the key the app pins for
// the backend, for the backend's address.
TEST(WebPageCertificate, OnlyTheBackendsPinnedKeyIsTaken) {
    qputenv("ORVEL_BACKEND_URL", "https://127.0.0.1:8123");
    // A file that cannot be opened yields a null certificate instead of an error, which the check
    // after loading turns into a test failure.
    const auto certificateIn = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll(), QSsl::Pem)
                                              : QSslCertificate();
    };
    const QSslCertificate genuine = certificateIn(QStringLiteral(":/pins/cert.pem"));
    const QSslCertificate impostor = certificateIn(QStringLiteral(ORVEL_IMPOSTOR_TLS_DIR "/cert.pem"));
    // The backend's key in a certificate for evil.example.
    const QSslCertificate elsewhere = certificateIn(QStringLiteral(ORVEL_IMPOSTOR_TLS_DIR "/elsewhere.pem"));
    // Without this, a missing file would make the refusal rows pass for the wrong reason, as a
    // null certificate is no proof that a wrong key or name is turned away.
    ASSERT_FALSE(genuine.isNull() || impostor.isNull() || elsewhere.isNull());
    // Shows that this certificate carries the pinned key, so its refusal in the table can come
    // only from the name it was issued for.
    ASSERT_EQ(elsewhere.publicKey().toDer(), genuine.publicKey().toDer());
    const QUrl terms(QStringLiteral("https://127.0.0.1:8123/pages/terms"));
    struct Case {
        const char* what;
        QUrl url;
        QList<QSslCertificate> chain;
        bool accepted;
    };
    // Chains are listed with the server's own certificate first. The row holding the impostor and
    // then the genuine one shows that finding the pinned key somewhere in the chain is not enough;
    // it must belong to the certificate the server presents.
    const Case cases[] = {
        {"the build's certificate", terms, {genuine}, true},
        {"another key", terms, {impostor}, false},
        {"the pinned key for another name", terms, {elsewhere}, false},
        {"the pinned key only further up the chain", terms, {impostor, genuine}, false},
        {"no certificate", terms, {}, false},
        {"another port", QUrl(QStringLiteral("https://127.0.0.1:8124/pages/terms")), {genuine}, false},
        {"another host", QUrl(QStringLiteral("https://example.org/pages/terms")), {genuine}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptsBackendPageCertificate(c.url, c.chain), c.accepted) << c.what;
    // Anything but the page engine's certificate error is refused.
    EXPECT_FALSE(WebViewState::acceptsCertificateError(QVariant(terms)));
    EXPECT_FALSE(WebViewState::acceptsCertificateError(QVariant()));
    qunsetenv("ORVEL_BACKEND_URL");
}

TEST(MailClient, IdentityJoinsWithoutSeparatorsAndIgnoresHtml) {
    const MailClientContent a{
        {QStringLiteral("ab"), QStringLiteral("c")}, QStringLiteral("S"), QStringLiteral("B"), false};
    const MailClientContent b{
        {QStringLiteral("a"), QStringLiteral("bc")}, QStringLiteral("S"), QStringLiteral("B"), true};
    // Addressees, subject and body are joined end to end: "ab" + "c" + "S" + "B" and "a" + "bc" +
    // "S" + "B" both give "abcSB". Different addressee lists can therefore share an identity, and
    // callers must not treat it as unique to the list.
    EXPECT_EQ(a.id(), QStringLiteral("abcSB"));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ((MailClientContent{{QStringLiteral("x@y.org")}, std::nullopt, std::nullopt, true}).id(),
              QStringLiteral("x@y.org"));
}

TEST(MailClient, MailtoLinkKeepsEveryTextIntact) {
    // The texts are full of characters that mean something in a link: a raw & would start another
    // query item, a raw # would cut the rest off as a fragment, and a raw % would read as an
    // escape. The plus signs and the line break have to survive as well.
    const MailClientContent content{
        {QStringLiteral("support@orvel.example"), QStringLiteral("team+ops@orvel.example")},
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
    // Exactly the subject and the body: an ampersand left unescaped in the subject would show up
    // here as a third item.
    EXPECT_EQ(query.queryItems().size(), 2);
    // Without subject and body only the addressees are filled.
    EXPECT_EQ(
        MailClient::mailtoUrl({{QStringLiteral("a@b.org")}, std::nullopt, std::nullopt, true}).toString(),
        QStringLiteral("mailto:a@b.org"));
}

// Holds the content in memory in place of a screen, so a test can see whether composing took it
// away through the setter.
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
        provider.content =
            MailClientContent{{QStringLiteral("a@b.org")}, QStringLiteral("Hi"), std::nullopt, false};
        EXPECT_EQ(MailClient::compose(provider), accept);
        // Cleared even when the desktop refused the link, so the same mail is not left behind as a
        // pending request.
        EXPECT_FALSE(provider.content.has_value());
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(opener.opened.front().toString(), QStringLiteral("mailto:a@b.org?subject=Hi"));
    }
}

TEST(TermsLinks, OrvelOpensTheWebSheetOtherFlavoursTheChatArticle) {
    // Nothing connects the store to the links below. It has to exist before they are used, because
    // it learns of their requests over the shared web-page channel.
    WebSheetStore sheet;
    TermsLinks links;
    links.setProperty("termsUrl", QStringLiteral("https://orvel.example/terms"));
    links.setProperty("privacyUrl", QStringLiteral("https://orvel.example/privacy"));
    links.setProperty("termsTitle", QStringLiteral("Terms of Use"));
    links.setProperty("privacyTitle", QStringLiteral("Privacy Notice"));
    links.setProperty("termsArticleId", QStringLiteral("1001"));
    links.setProperty("privacyArticleId", QStringLiteral("1002"));
    QSignalSpy articles(&links, &TermsLinks::chatArticleRequested);

    // No flavour has been set yet, so this also checks that the default one takes the web sheet.
    links.openPrivacy();
    ASSERT_TRUE(sheet.isPresented());
    EXPECT_EQ(sheet.title(), QStringLiteral("Privacy Notice"));
    EXPECT_EQ(sheet.url(), QUrl(QStringLiteral("https://orvel.example/privacy")));
    sheet.close();

    for (const char* flavour : {"zelvi", "pell"}) {
        links.setProperty("flavour", QString::fromLatin1(flavour));
        links.openTerms();
        ASSERT_EQ(articles.count(), 1);
        // Taking the entry out empties the spy, which is why the count is one again in the second
        // pass.
        EXPECT_EQ(articles.takeFirst().at(0).toString(), QStringLiteral("1001"));
    }
    EXPECT_FALSE(sheet.isPresented());

    // A build with a malformed link opens nothing rather than an empty page.
    links.setProperty("flavour", QStringLiteral("orvel"));
    // The flavour is back to the one that uses the sheet, so the sheet staying closed is due to
    // the address and not to the chat route.
    links.setProperty("termsUrl", QStringLiteral("not a link"));
    links.openTerms();
    EXPECT_FALSE(sheet.isPresented());
}

// The window's sheet shows what the terms links, help-centre articles and anyone else ask for on
// the web-page channel; the same address again changes nothing, another one starts afresh.
TEST(WebSheetStore, PresentsRequestsAndClosesAndLogsEachAppearance) {
    qputenv("ORVEL_BACKEND_URL", "https://127.0.0.1:8123");
    orvel::test::RecordingAnalytics analytics;
    WebSheetStore store;
    store.setAnalytics(&analytics);
    QSignalSpy changes(&store, &WebSheetStore::itemChanged);

    TermsLinks links; // the default titles: "terms of use" and "privacy notice"
    links.setProperty("termsUrl", QStringLiteral("/pages/terms"));
    links.setProperty("privacyUrl", QStringLiteral("https://orvel.example/privacy"));
    links.openTerms();
    ASSERT_TRUE(store.isPresented());
    // The link was given as a path alone and is completed with the backend address from the
    // environment, which is why that variable is set at the top of the test.
    EXPECT_EQ(store.url(), QUrl(QStringLiteral("https://127.0.0.1:8123/pages/terms")));
    EXPECT_EQ(store.title(), orvel::LocalizedString::UserOnboarding::terms_of_use());
    // The number goes up with each new page shown: the repeated request below leaves it at 1 and
    // the privacy page takes it to 2.
    EXPECT_EQ(store.presentation(), 1);
    links.openTerms();
    EXPECT_EQ(store.presentation(), 1) << "the same page stays as it is";
    links.openPrivacy();
    EXPECT_EQ(store.title(), orvel::LocalizedString::UserOnboarding::privacy_notice());
    EXPECT_EQ(store.presentation(), 2);

    store.contentAppeared();
    store.contentAppeared();
    EXPECT_EQ(analytics.states,
              (QStringList{QStringLiteral("orvel:webview:home"), QStringLiteral("orvel:webview:home")}))
        << "every appearance, not once per item";

    store.close();
    EXPECT_FALSE(store.isPresented());
    EXPECT_EQ(store.url(), QUrl());
    // Terms, privacy and closing make three; the repeated terms request and the two appearances
    // add none.
    EXPECT_EQ(changes.count(), 3);

    // A help-centre article is a page of the backend, without a title; an id that is not a plain
    // name shows nothing.
    orvel::ChatService::sharedInstance().presentArticle(QStringLiteral("privacy"));
    EXPECT_EQ(store.url(), QUrl(QStringLiteral("https://127.0.0.1:8123/help/articles/privacy")));
    EXPECT_EQ(store.title(), QString());
    store.close();
    // Joined to the articles path as it stands, this id would climb out of it to a different
    // address on the backend, so it has to be refused before a link is built.
    orvel::ChatService::sharedInstance().presentArticle(QStringLiteral("../identity/v1/user"));
    EXPECT_FALSE(store.isPresented());
    orvel::WebPages::present({QStringLiteral("Nothing"), QUrl()});
    EXPECT_FALSE(store.isPresented()) << "no address, no sheet";

    // A page's link to the app's map closes the sheet.
    orvel::WebPages::present(
        {QStringLiteral("Questions"), QUrl(QStringLiteral("https://127.0.0.1:8123/pages/faq"))});
    ASSERT_TRUE(store.isPresented());
    orvel::WebPages::showMap(QUrl(QStringLiteral("maps:?q=Central%20Station")));
    EXPECT_FALSE(store.isPresented());
    // The chat service is one instance for the whole process, so what the two article requests
    // left in it is dropped before other tests use it.
    orvel::ChatService::sharedInstance().resetForTesting();
    qunsetenv("ORVEL_BACKEND_URL");
}

TEST(WebPages, LinksFromTheBundleSettings) {
    const QString origin = QStringLiteral("https://127.0.0.1:8123");
    struct Case {
        const char* link;
        const char* url;
    };
    // An empty second column means an empty address, the sign that the link is unusable.
    // "//elsewhere.example/x" starts with a slash like a backend path but names another host, and
    // the mailto link is well formed but no web page; both must come back empty.
    const Case cases[] = {
        {"/pages/faq", "https://127.0.0.1:8123/pages/faq"},
        {"https://orvel.example/terms", "https://orvel.example/terms"},
        {"", ""},
        {"not a link", ""},
        {"//elsewhere.example/x", ""},
        {"mailto:someone@orvel.example", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvel::WebPages::pageUrl(QString::fromLatin1(c.link), origin),
                  QUrl(QString::fromLatin1(c.url)))
            << c.link;
}

} // namespace
