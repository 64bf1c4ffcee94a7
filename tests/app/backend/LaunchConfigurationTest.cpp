// The launch configuration document, its store and the version gate.
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/common/DebugLog.h"
#include "platform/json/Document.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Sources.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvel;

namespace {
// The smallest document that decodes: the table below shows that dropping ios, minVersion or
// denylist makes decoding fail.
const QByteArray kMinimal = R"({"ios":{"minVersion":"1.0","denylist":[]}})";

// Adds members after the ios block and closes the object, so the argument must begin with a comma
// and must not bring the last brace: ,"defaultZoomLevel":15 gives a complete document.
QByteArray withIos(const char* rest) {
    return QByteArray(R"({"ios":{"minVersion":"1.0","denylist":[]})") + rest + "}";
}
} // namespace

// A reason written out has both keys and reads back as itself.
TEST(FeedbackReasonCodeJson, WritesBothKeysAndReadsBackTheSameReason) {
    // The quotation marks inside the description make the round trip depend on correct escaping.
    const FeedbackReasonCode reason{QStringLiteral("R7"), QStringLiteral("Route was \"too\" busy")};
    const QByteArray written = QJsonDocument(toJson(reason)).toJson(QJsonDocument::Compact);
    const QJsonObject object = QJsonDocument::fromJson(written).object();
    // QJsonObject returns its keys sorted, so this compares the set of keys and not the order in
    // which they were written. An extra key would fail it too.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("code"), QStringLiteral("codeDescription")}));
    const auto document = json::Document::parse(written);
    ASSERT_TRUE(document.ok());
    const auto decoded = decodeFeedbackReasonCode(document.value().root());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), reason);
}

// Each row is a document, whether it decodes, and what to check in the result. Unknown keys are
// ignored and absent optional values stay empty, but a value of the wrong type fails the whole
// document and not just its own field.
TEST(LaunchConfigurationDocument, DecodingRules) {
    struct Case {
        QByteArray json;
        bool ok;
        // Called only for documents that decode, so rows that must fail leave it empty. An ASSERT
        // inside a check leaves just that lambda, and the loop goes on with the next row.
        std::function<void(const LaunchConfiguration&)> check;
    };
    const std::vector<Case> cases{
        {kMinimal, true,
         [](const LaunchConfiguration& c) {
             EXPECT_FALSE(c.features);
             EXPECT_FALSE(c.defaultZoomLevel);
         }},
        {withIos(R"(,"features":{})"), true,
         [](const LaunchConfiguration& c) {
             // An empty features object is kept as a present record with nothing switched on,
             // unlike null in the next row, which counts as absent.
             ASSERT_TRUE(c.features);
             EXPECT_FALSE(c.features->parking || c.features->favourites || c.features->turnByTurn);
         }},
        {withIos(R"(,"features":null)"), true,
         [](const LaunchConfiguration& c) { EXPECT_FALSE(c.features); }},
        {withIos(R"(,"features":{"parking":{"x":1},"favourites":false,"offersAndDiscounts":null})"), true,
         [](const LaunchConfiguration& c) {
             // A switch depends on the key holding something other than null and not on what it
             // holds: an object with an unknown member turns parking on, and null leaves
             // offersAndDiscounts off.
             EXPECT_TRUE(c.features->parking);
             EXPECT_TRUE(c.features->favourites) << "false still switches it on";
             EXPECT_FALSE(c.features->offersAndDiscounts);
         }},
        {withIos(R"(,"features":{"turnByTurn":{}})"), true,
         [](const LaunchConfiguration& c) {
             // turnByTurn may be empty, but a feedback block inside it needs reasonCodes, as one
             // of the failing rows below shows.
             ASSERT_TRUE(c.features->turnByTurn);
             EXPECT_FALSE(c.features->turnByTurn->feedback);
         }},
        {withIos(R"(,"features":{"turnByTurn":{"zoom":17,)"
                 R"("feedback":{"reasonCodes":[{"code":"A","codeDescription":"a","x":1}]}}})"),
         true,
         [](const LaunchConfiguration& c) {
             // The whole number 17 is accepted for a fractional field, and the unknown "x" in the
             // reason code is skipped.
             EXPECT_EQ(c.features->turnByTurn->zoom, 17.0);
             ASSERT_EQ(c.features->turnByTurn->feedback->reasonCodes.size(), 1u);
             EXPECT_EQ(c.features->turnByTurn->feedback->reasonCodes[0], (FeedbackReasonCode{"A", "a"}));
         }},
        {withIos(R"(,"minimumPollingIntervalSec":45.0,"defaultZoomLevel":15,"android":{"x":1})"), true,
         [](const LaunchConfiguration& c) {
             // This field is an integer, yet 45.0 is accepted because it has no fractional part;
             // 45.5 in the next row is refused and not rounded.
             EXPECT_EQ(c.minimumPollingIntervalSec, 45);
             EXPECT_EQ(c.defaultZoomLevel, 15.0);
         }},
        {withIos(R"(,"minimumPollingIntervalSec":45.5)"), false, {}},
        {withIos(R"(,"defaultZoomLevel":"15")"), false, {}},
        {withIos(R"(,"features":true)"), false, {}},
        {withIos(R"(,"features":{"turnByTurn":[]})"), false, {}},
        {withIos(R"(,"features":{"turnByTurn":{"feedback":{}}})"), false, {}},
        {withIos(R"(,"features":{"turnByTurn":{"feedback":{"reasonCodes":[{"code":"A"}]}}})"), false, {}},
        {R"({"ios":{"denylist":[]}})", false, {}},
        {R"({"ios":{"minVersion":"1.0"}})", false, {}},
        {R"({"ios":{"minVersion":"1.0","denylist":[1]}})", false, {}},
        {R"({"defaultZoomLevel":14})", false, {}},
        {"[]", false, {}},
        {"{\"ios\":", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const auto decoded = decodeLaunchConfiguration(c.json);
        // ASSERT and not EXPECT, because the check below reads the decoded value, which exists
        // only after a success.
        ASSERT_EQ(decoded.ok(), c.ok);
        if (c.ok && c.check)
            c.check(decoded.value());
    }
}

namespace {

// Fills in every block, with different numbers inside turnByTurn, so that two swapped keys there
// would change the written document.
LaunchConfiguration fullConfiguration() {
    LaunchConfiguration c;
    c.ios = {QStringLiteral("2.4.0"),
             QStringLiteral("2.1"),
             {QStringLiteral("2.2.0.310"), QStringLiteral("2.3.1.4")}};
    c.defaultZoomLevel = 14.5;
    c.minimumPollingIntervalSec = 45;
    c.searchPaddingPercent = 0.7;
    c.requeryPaddingTolerancePercent = 0.25;
    c.gpsUpdateIntervalSec = 2.0;
    c.gpsUpdateDistanceMeters = 12.5;
    c.id = QStringLiteral("cfg-7");
    // Filled by position, so the values follow the declaration order of the fields: 17.5 is zoom,
    // 45 tilt, 15 zoomInitial, 30 tiltInitial, and so on to 60 for the batch interval. Reordering
    // the struct would shift them without a compiler error, and the expected text below would then
    // no longer match.
    LaunchConfiguration::TurnByTurn t{
        17.5,  45.0, 15.0,
        30.0,  25.0, 40.0,
        150.0, 12.0, LaunchConfiguration::TBTFeedBack{{{"LATE", "Ran late"}, {"FULL", "Full"}}},
        5.0,   60.0};
    c.features = LaunchConfiguration::Feature{t, LaunchConfiguration::Parking{},
                                              LaunchConfiguration::FavouriteFeature{},
                                              LaunchConfiguration::OffersAndDiscounts{}};
    return c;
}

} // namespace

// A document written out has the keys it is read from, leaves absent values out, writes the empty
// feature records as empty objects, and reads back as the same document.
TEST(LaunchConfigurationDocument, WritesItsKeysAndReadsBackTheSameDocument) {
    LaunchConfiguration minimal;
    minimal.ios.minVersion = QStringLiteral("1.0");
    LaunchConfiguration emptyBlocks = minimal;
    // Sets turnByTurn and favourites without content and leaves parking and offersAndDiscounts
    // out, to tell a present but empty record from an absent one: the first is written as {}, the
    // second not at all.
    emptyBlocks.features =
        LaunchConfiguration::Feature{LaunchConfiguration::TurnByTurn{}, std::nullopt,
                                     LaunchConfiguration::FavouriteFeature{}, std::nullopt};
    struct Case {
        const char* what;
        LaunchConfiguration configuration;
        QByteArray expected;
    };
    const Case cases[] = {
        {"full", fullConfiguration(),
         R"({"ios":{"currentVersion":"2.4.0","minVersion":"2.1","denylist":["2.2.0.310","2.3.1.4"]},)"
         R"("defaultZoomLevel":14.5,"minimumPollingIntervalSec":45,"searchPaddingPercent":0.7,)"
         R"("requeryPaddingTolerancePercent":0.25,"gpsUpdateIntervalSec":2,"gpsUpdateDistanceMeters":12.5,)"
         R"("id":"cfg-7","features":{"turnByTurn":{"zoom":17.5,"tilt":45,"zoomInitial":15,"tiltInitial":30,)"
         R"("destinationCompleteMeters":25,"reroutingDeviationMeters":40,"announcementDistanceMeters":150,)"
         R"("stepCompleteRangeMeters":12,"feedback":{"reasonCodes":[)"
         R"({"code":"LATE","codeDescription":"Ran late"},{"code":"FULL","codeDescription":"Full"}]},)"
         R"("positionRecordingIntervalSec":5,)"
         R"("positionRecordingBatchIntervalSec":60},"parking":{},"favourites":{},"offersAndDiscounts":{}}})"},
        {"minimal", minimal, R"({"ios":{"minVersion":"1.0","denylist":[]}})"},
        {"empty blocks", emptyBlocks,
         R"({"ios":{"minVersion":"1.0","denylist":[]},"features":{"turnByTurn":{},"favourites":{}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject written = toJson(c.configuration);
        // Compared as parsed objects, so neither the order of the keys nor the spelling of a
        // number matters: 2.0 in the configuration equals the 2 in the expected text.
        EXPECT_EQ(written, QJsonDocument::fromJson(c.expected).object());

        const auto decoded = decodeLaunchConfiguration(QJsonDocument(written).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(decoded.ok());
        const LaunchConfiguration& read = decoded.value();
        // The configurations are compared through their description and some single fields;
        // writing the decoded one again at the end covers whatever those leave out.
        EXPECT_EQ(read.description(), c.configuration.description());
        EXPECT_EQ(read.minimumPollingIntervalSec, c.configuration.minimumPollingIntervalSec);
        // Both sides must agree on having features before either is dereferenced below.
        ASSERT_EQ(read.features.has_value(), c.configuration.features.has_value());
        if (read.features) {
            EXPECT_EQ(read.features->turnByTurn, c.configuration.features->turnByTurn);
        }
        EXPECT_EQ(toJson(read), written);
    }
}

TEST(VersionGate, NumericComparison) {
    EXPECT_EQ(compareVersionsNumerically("2.3.1", "2.3.1.456"), -1);
    EXPECT_EQ(compareVersionsNumerically("2.3.1.500", "2.3.1.456"), 1);
    EXPECT_EQ(compareVersionsNumerically("2.10", "2.9.0.1"), 1);
    EXPECT_EQ(compareVersionsNumerically("2.3.1.456", "2.3.1.456"), 0);
    EXPECT_EQ(compareVersionsNumerically("1.01", "1.1"), 0);
    EXPECT_EQ(compareVersionsNumerically("1.a", "1.b"), -1);
    EXPECT_EQ(compareVersionsNumerically("99999999999999999999999", "1"), 1) << "no overflow";
}

namespace {
// Data source whose answers the test gives by hand. Each fetch appends a subject, so
// pending.size() is the number of fetches so far, and answer() and fail() act on the latest one.
// Both need at least one fetch to have been made.
struct ScriptedConfiguration final : LaunchConfigurationDataSource {
    std::vector<rx::PassthroughSubject<LaunchConfiguration, AnyError>> pending;
    rx::AnyPublisher<LaunchConfiguration, AnyError> fetchLaunchConfiguration() override {
        pending.emplace_back();
        return pending.back();
    }
    void answer(const QByteArray& json) {
        // Works on a copy, because a subscriber that fetches again during send() would append to
        // the vector and could move the element in use.
        auto subject = pending.back();
        // Takes the decoded value without a check, so the text passed in has to be a valid
        // configuration.
        subject.send(decodeLaunchConfiguration(json).value());
        subject.complete(rx::Completion<AnyError>::finished());
    }
    void fail(AnyError error) { pending.back().complete(rx::Completion<AnyError>::failed(std::move(error))); }
};

// Joins the store to a scripted source, a scheduler that advances only when told and a network
// path the test controls. Tests hold the store in a local variable, so it is destroyed before the
// fixture members it was built on.
struct StoreFixture : ::testing::Test {
    // The store fetches while it is being built, so source.answer() or source.fail() can be called
    // right after this.
    std::unique_ptr<LaunchConfigurationStore> makeStore(QString version, std::optional<QString> build) {
        return std::make_unique<LaunchConfigurationStore>(source, version, build, scheduler, paths);
    }
    rx::VirtualScheduler scheduler;
    ScriptedConfiguration source;
    rx::PassthroughSubject<net::NetworkPath> paths;
    ScopedPrintCapture capture;
};
using LaunchConfigurationStoreTest = StoreFixture;
} // namespace

TEST_F(LaunchConfigurationStoreTest, GateDecisions) {
    struct Case {
        const char* version;
        std::optional<QString> build;
        QByteArray json;
        bool meets;
        std::optional<ConfigurationFailureReason> reason;
    };
    const std::vector<Case> cases{
        {"2.3.1", "456", R"({"ios":{"minVersion":"1.0","denylist":["2.3.1.456"]}})", false,
         ConfigurationFailureReason::disallowedVersion},
        {"2.3.1", "456", R"({"ios":{"minVersion":"1.0","denylist":["2.3.1"]}})", true, std::nullopt},
        {"2.3.1", "456", R"({"ios":{"minVersion":"9.0","denylist":["2.3.1.456"]}})", false,
         ConfigurationFailureReason::disallowedVersion},
        {"2.3.1", "456", R"({"ios":{"minVersion":"2.3.1","denylist":[]}})", true, std::nullopt},
        {"2.3.1", "456", R"({"ios":{"minVersion":"2.3.1.500","denylist":[]}})", false,
         ConfigurationFailureReason::versionToLow},
        {"2.3.1", "456", R"({"ios":{"minVersion":"2.3.1.456","denylist":[]}})", true, std::nullopt},
        {"2.3.1", std::nullopt, R"({"ios":{"minVersion":"2.3.1.0","denylist":[]}})", true, std::nullopt},
        {"2.9.0", "1", R"({"ios":{"minVersion":"2.10","denylist":[]}})", false,
         ConfigurationFailureReason::versionToLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        auto store = makeStore(c.version, c.build);
        std::vector<std::pair<bool, bool>> seen; // (hasCompleted, meetsRequirements) at each emission
        // Reads meetsRequirements at the moment hasCompleted is published. An observer that reacts
        // to completion would otherwise see an outdated decision, and reading only at the end
        // could not show that.
        auto token = store->hasCompleted.publisher().sink(
            [&](bool v) { seen.emplace_back(v, store->meetsRequirements); });
        source.answer(c.json);
        EXPECT_FALSE(store->hasCompleted.get()) << "answers are received on a later turn";
        // Runs the queued delivery; up to here the answer has been sent but the store has not
        // taken it in.
        scheduler.runUntilIdle();
        EXPECT_TRUE(store->hasCompleted.get());
        EXPECT_EQ(store->meetsRequirements, c.meets);
        EXPECT_EQ(store->requirementFailureReason, c.reason);
        EXPECT_EQ(seen.back(), std::make_pair(true, c.meets)) << "the gate is written before completion";
    }
}

// Reads the store before and after a document arrives, and then again through the narrower
// interfaces that other code depends on.
TEST_F(LaunchConfigurationStoreTest, ValuesAndFallbacks) {
    auto store = makeStore("1.0", "1");
    // No answer has been given yet, so these are the built-in fallbacks: zoom 14, both paddings
    // 0.7 and the four features off.
    EXPECT_EQ(store->defaultZoomLevel(), 14.0);
    EXPECT_EQ(store->searchPaddingPercent(), 0.7);
    EXPECT_EQ(store->requeryPaddingTolerancePercent(), 0.7);
    EXPECT_FALSE(store->isParkingEnabled() || store->isFavouritesEnabled() || store->isTurnByTurnEnabled() ||
                 store->isOffersAndDiscountsEnabled());
    // Leaves both padding values and favourites out on purpose: below, the paddings still give the
    // fallback 0.7 and favourites stays off although a features block is present.
    source.answer(withIos(R"(,"defaultZoomLevel":16.5,"minimumPollingIntervalSec":45,)"
                          R"("features":{"parking":{},"turnByTurn":{"zoom":18}})"));
    scheduler.runUntilIdle();
    EXPECT_EQ(store->defaultZoomLevel(), 16.5);
    EXPECT_EQ(store->minimumPollingIntervalSec(), 45);
    EXPECT_TRUE(store->isParkingEnabled());
    EXPECT_FALSE(store->isFavouritesEnabled());
    EXPECT_TRUE(store->isTurnByTurnEnabled());
    EXPECT_EQ(store->turnByTurn()->zoom, 18.0);

    // The same values through the configurations the map store reads.
    const ZoomLevelConfiguration& zoom = *store;
    const POIQueryToleranceConfiguration& tolerance = *store;
    const FeaturesConfiguration& features = *store;
    EXPECT_EQ(zoom.defaultZoomLevel(), 16.5);
    EXPECT_EQ(tolerance.searchPaddingPercent(), 0.7);
    EXPECT_EQ(tolerance.requeryPaddingTolerancePercent(), 0.7);
    EXPECT_TRUE(features.isParkingEnabled() && features.isTurnByTurnEnabled());
    EXPECT_FALSE(features.isFavouritesEnabled() || features.isOffersAndDiscountsEnabled());
    EXPECT_EQ(features.turnByTurn()->zoom, 18.0);
}

// Walks the store through offline failure, recovery and success, and counts fetches to show when a
// network event starts one: after a failure, but not during a fetch and not once a configuration
// is loaded.
TEST_F(LaunchConfigurationStoreTest, AFailedFetchIsFetchedAgainWhenTheNetworkReturns) {
    auto store = makeStore("1.0", "1");
    // Reports the network as gone before the fetch fails, so the later satisfied path is a real
    // change.
    paths.send(net::NetworkPath{net::PathStatus::unsatisfied, std::nullopt});
    source.fail(net::UrlError(net::UrlError::Kind::notConnectedToInternet, QStringLiteral("offline")));
    scheduler.runUntilIdle();
    // A failed fetch also counts as completed. What sets it apart from a refused version is that
    // error is set and there is no failure reason.
    EXPECT_TRUE(store->hasCompleted.get());
    EXPECT_FALSE(store->meetsRequirements);
    EXPECT_FALSE(store->requirementFailureReason);
    ASSERT_TRUE(store->error);
    // Running the scheduler until idle added no fetch, so the store does not try again on its own
    // while the network is away.
    EXPECT_EQ(source.pending.size(), 1u);

    // The scheduler is not run between this event and the checks, so the store has to start the
    // new fetch, clear the error and reset hasCompleted while the event is being sent.
    paths.send(net::NetworkPath{net::PathStatus::satisfied, net::InterfaceType::wifi});
    EXPECT_EQ(source.pending.size(), 2u);
    EXPECT_FALSE(store->hasCompleted.get()) << "the gate waits again";
    EXPECT_FALSE(store->error);
    // The second fetch is still unanswered, so a repeated event must not start a third.
    paths.send(net::NetworkPath{net::PathStatus::satisfied, net::InterfaceType::wifi});
    EXPECT_EQ(source.pending.size(), 2u) << "one fetch at a time";
    source.answer(kMinimal);
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->hasCompleted.get());
    EXPECT_TRUE(store->meetsRequirements);
    paths.send(net::NetworkPath{net::PathStatus::satisfied, net::InterfaceType::wifi});
    EXPECT_EQ(source.pending.size(), 2u) << "a loaded configuration is not fetched again";
}

// A retry only sets hasCompleted back to false. The earlier refusal and the loaded zoom of 12 stay
// until a new answer arrives, so readers do not fall back to the default of 14 in between. The
// second fetch is left unanswered so that this state can be seen.
TEST_F(LaunchConfigurationStoreTest, RetryKeepsTheDocumentAndReason) {
    auto store = makeStore("1.0", "1");
    source.answer(R"({"ios":{"minVersion":"2.0","denylist":[]},"defaultZoomLevel":12})");
    scheduler.runUntilIdle();
    EXPECT_EQ(store->requirementFailureReason, ConfigurationFailureReason::versionToLow);
    store->retryFetch();
    EXPECT_FALSE(store->hasCompleted.get());
    EXPECT_EQ(store->requirementFailureReason, ConfigurationFailureReason::versionToLow);
    EXPECT_EQ(store->defaultZoomLevel(), 12.0);
}

#include "app/backend/IdentityProvider.h"
#include "app/common/Bundle.h"
#include "platform/foundation/FatalError.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

// Gives checkedOptions() one fault at a time and compares the exact message, then shows that a
// correct setup passes and that the bundled files do as well.
TEST(IdentityConfiguration, EachFaultStopsWithItsMessage) {
    QTemporaryDir dir;
    // The file is closed, and so flushed, when f goes out of scope, which makes it readable for
    // the checks below. A failed ASSERT leaves only this lambda.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The three files differ in one respect each: good.json is complete, keyed.json also holds an
    // API key, and broken.json lacks SERVICE_PATH.
    write("good.json", R"({"PROJECT_ID":"p","SERVICE_PATH":"/identity/v1"})");
    write("keyed.json", R"({"PROJECT_ID":"p","SERVICE_PATH":"/identity/v1","API_KEY":"k"})");
    write("broken.json", R"({"PROJECT_ID":"p"})");
    const auto bundle = [](const char* name) {
        // A null name builds a bundle without the key at all, which is a different fault from
        // naming a file that does not exist.
        return Bundle(name ? QJsonObject{{"IDENTITY_CONFIG_FILENAME", name}} : QJsonObject{});
    };
    struct Case {
        QString key;
        const char* file;
        QString message;
    };
    // Names are given without the extension, so "keyed" refers to keyed.json. A key in the file is
    // refused even though one is also passed in: the key may come only from the argument.
    const std::vector<Case> cases{
        {QString(), "good", QStringLiteral("No Identity API Key Found In Environment Variables")},
        {QStringLiteral("k"), nullptr, QStringLiteral("No Identity Configuration Filename Found")},
        {QStringLiteral("k"), "missing",
         QStringLiteral("Identity Configuration File Path Not Found : missing")},
        {QStringLiteral("k"), "keyed", QStringLiteral("Remove Identity API Key from keyed.json")},
        {QStringLiteral("k"), "broken",
         QStringLiteral("Failed to load Identity Options from Configuration File : broken")},
    };
    // Makes a fatal error throw instead of ending the process, so the loop can read the message
    // and go on to the next case. It stays in force to the end of the test, which lets the last
    // checks use EXPECT_NO_THROW.
    ScopedThrowingFatalErrorHandler fatal;
    for (const Case& c : cases) {
        try {
            (void)IdentityProvider::checkedOptions(c.key, bundle(c.file), dir.path());
            // Reached only when checkedOptions() returned normally; without it a fault that went
            // unnoticed would pass the test.
            ADD_FAILURE() << "no stop for " << c.message.toStdString();
        } catch (const FatalErrorForTesting& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // The file holds no key, so the "k" in the result can only come from the argument, while the
    // service path comes from the file.
    const auto options = IdentityProvider::checkedOptions(QStringLiteral("k"), bundle("good"), dir.path());
    EXPECT_EQ(options.apiKey, QStringLiteral("k"));
    EXPECT_EQ(options.servicePath, QStringLiteral("/identity/v1"));
    // The options files the app ships are valid for every flavour.
    for (const char* flavour : {"IdentityService-orvel", "IdentityService-zelvi", "IdentityService-pell"})
        EXPECT_NO_THROW((void)IdentityProvider::checkedOptions(QStringLiteral("k"), bundle(flavour),
                                                               QStringLiteral(":/bundle")));
}
