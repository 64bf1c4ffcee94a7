/*
 * Reads the app's settings by key and gives them out as strings, page links and a flavour. The
 * terms, privacy and FAQ links pass through a step that turns a path into a backend address, while
 * the other settings are returned as read. The flavour tests read the setting again on each call
 * and match it against the known names, so nothing is cached here.
 */
#include "app/common/OrvelStaticContent.h"

#include "app/common/Bundle.h"
#include "app/common/WebPages.h"

namespace orvel {

QString toRaw(APP_FLAVOUR flavour) {
    switch (flavour) {
    case APP_FLAVOUR::pell:
        return QStringLiteral("pell");
    case APP_FLAVOUR::orvel:
        return QStringLiteral("orvel");
    case APP_FLAVOUR::zelvi:
        return QStringLiteral("zelvi");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn when a new flavour has no case.
    return {};
}

std::optional<APP_FLAVOUR> appFlavourFromRaw(const QString& raw) {
    // This list is kept by hand: a new flavour must be added here as well as in toRaw, or its text
    // reads as no flavour.
    for (const APP_FLAVOUR flavour : {APP_FLAVOUR::pell, APP_FLAVOUR::orvel, APP_FLAVOUR::zelvi}) {
        if (toRaw(flavour) == raw)
            return flavour;
    }
    return std::nullopt;
}

namespace OrvelStaticContent {

namespace {
// A page link that is a path names a page of the backend the app talks to; anything else is
// kept as it stands.
QString pageLink(const QString& key) {
    const QString value = getValue(key);
    if (!value.startsWith(QLatin1Char('/')))
        return value;
    const QUrl url = WebPages::pageUrl(value);
    // When no page address can be made, the path itself is returned, so "/pages/terms" stays
    // "/pages/terms".
    return url.isEmpty() ? value : url.toString();
}
} // namespace

QString termsUrlString() {
    return pageLink(QStringLiteral("TERMS_URL"));
}
QString privacyUrlString() {
    return pageLink(QStringLiteral("PRIVACY_URL"));
}
QString faqUrlString() {
    return pageLink(QStringLiteral("FAQ_URL"));
}
QString supportEmail() {
    return getValue(QStringLiteral("SUPPORT_EMAIL"));
}
QString fuelUrlString() {
    return getValue(QStringLiteral("FUEL_URL"));
}
QString offersUrlString() {
    return getValue(QStringLiteral("OFFERS_URL"));
}
QString varroUrlString() {
    return getValue(QStringLiteral("FARE_PROVIDER_URL"));
}
QString appStoreUrlString() {
    return getValue(QStringLiteral("APP_STORE_URL"));
}
QString appFlavourString() {
    return getValue(QStringLiteral("APP_FLAVOUR"));
}
QString chatTermsArticleId() {
    return getValue(QStringLiteral("CHAT_TERMS_ARTICLE_ID"));
}
QString chatPrivacyArticleId() {
    return getValue(QStringLiteral("CHAT_PRIVACY_ARTICLE_ID"));
}

std::optional<APP_FLAVOUR> appFlavour() {
    return appFlavourFromRaw(appFlavourString());
}

bool isPellFlavour() {
    // An empty optional never equals a value, so an unknown flavour needs no test of its own.
    return appFlavour() == APP_FLAVOUR::pell;
}
bool isOrvelFlavour() {
    return appFlavour() == APP_FLAVOUR::orvel;
}
bool isZelviFlavour() {
    return appFlavour() == APP_FLAVOUR::zelvi;
}

} // namespace OrvelStaticContent
} // namespace orvel
