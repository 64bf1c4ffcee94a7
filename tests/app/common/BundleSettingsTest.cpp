/*
 * Checks how the app reads its settings from a JSON bundle and how its stored flags reach their
 * observers. The settings tests install a Bundle built from JSON as the process-wide main one and
 * read it back through OrvelStaticContent, whose functions take no bundle; the fixture then
 * removes it. The version test asks a local Bundle directly instead. The flag tests pass their own
 * UserDefaults, backed by a file in a temporary directory, to each call.
 */
#include "app/common/Bundle.h"
#include "app/common/OrvelConstants.h"
#include "app/common/OrvelStaticContent.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reactive/AnyPublisher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace orvel;

namespace {

class BundleSettings : public ::testing::Test {
protected:
    // GoogleTest runs this after a failed ASSERT too, so a test that stops early does not leave
    // its settings to the next one.
    void TearDown() override { Bundle::setMainForTesting(nullptr); }
    static void install(const QByteArray& json) {
        Bundle::setMainForTesting(std::make_shared<const Bundle>(Bundle::fromJson(json)));
    }
};

} // namespace

TEST_F(BundleSettings, EachFlavoursOwnSettingsNameItsFlavour) {
    struct Case {
        const char* flavour;
        bool pell, orvel, zelvi;
    };
    // One row per flavour with exactly one flag set, so each pass also checks that the other two
    // flavour tests say no.
    for (const Case& c : {Case{"pell", true, false, false}, Case{"orvel", false, true, false},
                          Case{"zelvi", false, false, true}}) {
        SCOPED_TRACE(c.flavour);
        // ORVEL_SOURCE_DIR is a string literal joined to the path at compile time, so the settings
        // file of the source tree is read, and %1 becomes the flavour's directory.
        QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/src/flavours/%1/BundleSettings.json").arg(c.flavour));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        install(file.readAll());
        EXPECT_EQ(OrvelStaticContent::appFlavourString(), QLatin1String(c.flavour));
        EXPECT_EQ(OrvelStaticContent::isPellFlavour(), c.pell);
        EXPECT_EQ(OrvelStaticContent::isOrvelFlavour(), c.orvel);
        EXPECT_EQ(OrvelStaticContent::isZelviFlavour(), c.zelvi);
        EXPECT_FALSE(OrvelStaticContent::appStoreUrlString().isEmpty());
    }
}

TEST_F(BundleSettings, FlavourNamesAreCaseSensitiveAndMissingSettingsReadEmpty) {
    // Three ways to miss: a flavour in the wrong case, a FAQ_URL that is a number, and a TERMS_URL
    // that is not there at all.
    install(R"({"APP_FLAVOUR": "Orvel", "SUPPORT_EMAIL": "help@orvel.example", "FAQ_URL": 3})");
    EXPECT_EQ(OrvelStaticContent::appFlavourString(), QStringLiteral("Orvel"));
    // The raw text stays readable as "Orvel" while the typed flavour has no value, because the
    // name's case differs.
    EXPECT_FALSE(OrvelStaticContent::appFlavour());
    EXPECT_FALSE(OrvelStaticContent::isOrvelFlavour() || OrvelStaticContent::isPellFlavour() ||
                 OrvelStaticContent::isZelviFlavour());
    // A null QString equals an empty one in Qt, so this accepts either.
    EXPECT_EQ(OrvelStaticContent::termsUrlString(), QString());
    EXPECT_EQ(OrvelStaticContent::faqUrlString(), QString()); // not a text
    EXPECT_EQ(OrvelStaticContent::supportEmail(), QStringLiteral("help@orvel.example"));
}

// The flavours' page links name pages of the backend the app talks to; a full address or a value
// that is no link at all is read as it stands.
TEST_F(BundleSettings, PageLinksThatArePathsAreTheBackendsPages) {
    // The port differs from the default and the path is there to be dropped: "/pages/terms" is
    // joined to scheme, host and port alone.
    qputenv("ORVEL_BACKEND_URL", "https://127.0.0.1:8123/ignored/path");
    install(
        R"({"TERMS_URL": "/pages/terms", "PRIVACY_URL": "https://orvel.example/privacy", "FAQ_URL": "faq"})");
    EXPECT_EQ(OrvelStaticContent::termsUrlString(), QStringLiteral("https://127.0.0.1:8123/pages/terms"));
    EXPECT_EQ(OrvelStaticContent::privacyUrlString(), QStringLiteral("https://orvel.example/privacy"));
    EXPECT_EQ(OrvelStaticContent::faqUrlString(), QStringLiteral("faq"));
    // The same bundle stays installed, so the changed result below shows that the backend address
    // is looked up on each read. The checks above are EXPECTs, which do not return, so the
    // variable is cleared even when they fail.
    qunsetenv("ORVEL_BACKEND_URL");
    EXPECT_EQ(OrvelStaticContent::termsUrlString(), QStringLiteral("https://127.0.0.1:8443/pages/terms"))
        << "the sample backend's default address";
}

TEST_F(BundleSettings, AnUnreadableSettingsFileReadsAsEmpty) {
    // The closing brace is missing. The pair before it is well formed, yet it is not used: the
    // flavour reads empty, not "orvel".
    install("{\"APP_FLAVOUR\": \"orvel\"");
    EXPECT_EQ(OrvelStaticContent::appFlavourString(), QString());
    EXPECT_FALSE(OrvelStaticContent::appFlavour());
}

TEST_F(BundleSettings, VersionAndBuildNumbers) {
    struct Case {
        const char* json;
        const char* version;
        std::optional<QString> ciBuild;
        const char* build;
    };
    // Traced by row: "87" is a CI build and wins over the branch number; "0" means no CI build, so
    // "12" is used; with no branch number the build falls back to "0". "00" still counts as a CI
    // build because the text is compared, not its value. Values that are not JSON strings read as
    // missing, so version and build are both "0".
    const Case cases[] = {
        {R"({"CFBundleShortVersionString": "4.1", "CFBundleVersion": "87", "GitBranchNumber": "12"})", "4.1",
         QStringLiteral("87"), "87"},
        {R"({"CFBundleShortVersionString": "4.1", "CFBundleVersion": "0", "GitBranchNumber": "12"})", "4.1",
         std::nullopt, "12"},
        {R"({"CFBundleVersion": "0"})", "0", std::nullopt, "0"},
        {R"({"CFBundleVersion": "00"})", "0", QStringLiteral("00"), "00"},
        {R"({"CFBundleShortVersionString": 4.1, "CFBundleVersion": 7})", "0", std::nullopt, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Bundle bundle = Bundle::fromJson(c.json);
        EXPECT_EQ(bundle.versionNumberString(), QLatin1String(c.version));
        EXPECT_EQ(bundle.ciBuildNumber(), c.ciBuild);
        EXPECT_EQ(bundle.buildNumberString(), QLatin1String(c.build));
    }
}

TEST(OrvelConstants, NotificationNamesAndPhoneAllowList) {
    EXPECT_TRUE(OrvelConstants::phoneNumbers().isEmpty());
    NotificationCenter center;
    int received = 0;
    auto token = center.addObserver(NotificationName::signInSuccessNotification, [&](const Notification& n) {
        EXPECT_EQ(n.name, QStringLiteral("signInSuccessNotification"));
        ++received;
    });
    // Posted by plain text while the observer registered through the constant, which pins the
    // constant's spelling.
    center.post(QStringLiteral("signInSuccessNotification"));
    center.post(NotificationName::signInFailorCancelNotification);
    EXPECT_EQ(received, 1);
}

TEST(OrvelUserDefaults, FlagsAreStoredUnderTheirKeysAndObserved) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    EXPECT_EQ(OrvelUserDefaults::showPulse(defaults), 0);
    EXPECT_EQ(OrvelUserDefaults::isShownParkingLegend(defaults), 0);
    EXPECT_FALSE(OrvelUserDefaults::isAppOpenAtLeastOne(defaults));

    // Declared before the subscriptions, whose callbacks hold references to them: locals are
    // destroyed in reverse order.
    std::vector<qint64> pulses;
    std::vector<qint64> legends;
    std::vector<bool> opened;
    auto p = OrvelUserDefaults::showPulsePublisher(defaults).sink([&](qint64 v) { pulses.push_back(v); });
    auto a = OrvelUserDefaults::isShownParkingLegendPublisher(defaults).sink(
        [&](qint64 v) { legends.push_back(v); });
    auto b =
        OrvelUserDefaults::isAppOpenAtLeastOnePublisher(defaults).sink([&](bool v) { opened.push_back(v); });

    OrvelUserDefaults::setShowPulse(defaults, 1);
    OrvelUserDefaults::setShowPulse(defaults, 2);
    OrvelUserDefaults::setIsAppOpenAtLeastOne(defaults, true);
    OrvelUserDefaults::setIsShownParkingLegend(defaults, 1);

    EXPECT_EQ(OrvelUserDefaults::showPulse(defaults), 2);
    // The leading 0 arrives on subscribing, then one value for each write.
    EXPECT_EQ(pulses, (std::vector<qint64>{0, 1, 2}));
    EXPECT_EQ(legends, (std::vector<qint64>{0, 1}));
    EXPECT_EQ(opened, (std::vector<bool>{false, true}));
    // The pulse flag lives under the first key and the legend flag under the second; their final
    // values differ, 2 and 1, so a swap would fail.
    EXPECT_EQ(defaults.object(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE")), QVariant(qlonglong(2)));
    EXPECT_EQ(defaults.object(QStringLiteral("HAS_SHOWN_PARKING_LEGEND_ONCE")), QVariant(qlonglong(1)));
    EXPECT_EQ(defaults.object(QStringLiteral("IS_OPENED_AT_LEAST_ONE_TIME")), QVariant(true));
}

// Observers of a flag are told of every write, one that keeps the value included, and only of
// writes to their own flag.
TEST(OrvelUserDefaults, ObserversHearWritesThatKeepTheValue) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    std::vector<qint64> pulses;
    std::vector<qint64> legends;
    std::vector<bool> opened;
    auto a = OrvelUserDefaults::showPulsePublisher(defaults).sink([&](qint64 v) { pulses.push_back(v); });
    auto b = OrvelUserDefaults::isShownParkingLegendPublisher(defaults).sink(
        [&](qint64 v) { legends.push_back(v); });
    auto c =
        OrvelUserDefaults::isAppOpenAtLeastOnePublisher(defaults).sink([&](bool v) { opened.push_back(v); });

    OrvelUserDefaults::setIsShownParkingLegend(defaults, 0); // absent reads 0: still a write
    OrvelUserDefaults::setIsShownParkingLegend(defaults, 1);
    OrvelUserDefaults::setIsShownParkingLegend(defaults, 1);
    OrvelUserDefaults::setShowPulse(defaults, 1);
    OrvelUserDefaults::setIsAppOpenAtLeastOne(defaults, true);
    OrvelUserDefaults::setIsAppOpenAtLeastOne(defaults, true);

    OrvelUserDefaults::setShowPulse(defaults, 1);
    // The first 0 comes from subscribing, the second from the write of 0, then both writes of 1
    // follow.
    EXPECT_EQ(legends, (std::vector<qint64>{0, 0, 1, 1})) << "writes to other flags are not this flag's";
    EXPECT_EQ(pulses, (std::vector<qint64>{0, 1, 1}));
    EXPECT_EQ(opened, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(defaults.object(QStringLiteral("HAS_OPEN_PARKING_LENGEND_ONCE")), QVariant(qlonglong(1)));

    // A second store has its own observers.
    UserDefaults other(dir.filePath(QStringLiteral("other.json")));
    OrvelUserDefaults::setIsShownParkingLegend(other, 1);
    OrvelUserDefaults::setIsShownParkingLegend(other, 1);
    EXPECT_EQ(legends.size(), 4u);
}
