#pragma once

#include <QString>

#include <optional>

namespace orvel {

// The three builds of the app. Raw values are case-sensitive: "Orvel" is no flavour.
enum class APP_FLAVOUR { pell, orvel, zelvi };

QString toRaw(APP_FLAVOUR flavour);
std::optional<APP_FLAVOUR> appFlavourFromRaw(const QString& raw);

// The main bundle's settings (see Bundle) under the names the app uses. A missing setting is "";
// nothing here checks that a link is well formed. The three page links may be paths ("/pages/terms"):
// those are pages of the backend, and read as its full address.
namespace OrvelStaticContent {

QString termsUrlString();           // "TERMS_URL"
QString privacyUrlString();         // "PRIVACY_URL"
QString faqUrlString();             // "FAQ_URL"
QString supportEmail();             // "SUPPORT_EMAIL"
QString fuelUrlString();            // "FUEL_URL"
QString offersUrlString();          // "OFFERS_URL"
QString varroUrlString();           // "FARE_PROVIDER_URL"
QString appStoreUrlString();        // "APP_STORE_URL"
QString appFlavourString();         // "APP_FLAVOUR", unchanged
QString chatTermsArticleId();       // "CHAT_TERMS_ARTICLE_ID": help-centre article with the terms
QString chatPrivacyArticleId();     // "CHAT_PRIVACY_ARTICLE_ID": help-centre article with the privacy policy

// The flavour named by "APP_FLAVOUR"; none when it is missing or names no flavour.
std::optional<APP_FLAVOUR> appFlavour();
// At most one is true; all three are false without a recognised flavour.
bool isPellFlavour();
bool isOrvelFlavour();
bool isZelviFlavour();

} // namespace OrvelStaticContent
} // namespace orvel
