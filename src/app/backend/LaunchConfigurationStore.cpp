/*
 * Fetches the launch configuration, checks this build against its version gate, and serves the
 * values with their fallbacks. The constructor wires the notifications and the network watch, then
 * starts the first fetch. An answer is received on the scheduler: the value handler keeps the
 * document and records the gate's verdict, and the completion handler that follows raises
 * hasCompleted, which tells listeners to look. The getters read m_configuration on each call, so
 * they work without a document until one arrives. m_inFlight keeps the network watch from adding a
 * fetch to one still running.
 */
#include "app/backend/LaunchConfigurationStore.h"

#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/NetworkManager.h"
#include "app/common/Bundle.h"
#include "app/common/DebugLog.h"
#include "platform/net/Reachability.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/WeakOwner.h"

namespace orvel {

namespace {
LaunchConfigurationStore*& sharedLaunchConfigurationStoreOverride() {
    static LaunchConfigurationStore* store = nullptr;
    return store;
}

// ASCII digits alone count; QChar::isDigit() would also accept digits of other scripts, whose code
// units cannot be compared with '0' to '9' by value.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// Walks both texts with separate indexes, since equal runs may differ in length. For "2.07.3" and
// "2.7.12" the run 07 is cut to 7 and matches, then 3 is shorter than 12, so the answer is -1.
int compareVersionsNumerically(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Compare the runs by value without converting: skip leading zeros, then the longer
            // run is the larger number, else the first differing digit decides.
            qsizetype startA = i;
            qsizetype startB = j;
            // Stops before the last digit, so a run of zeros keeps one 0 and "00" equals "0".
            while (startA < endA - 1 && a[startA] == QLatin1Char('0'))
                ++startA;
            while (startB < endB - 1 && b[startB] == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k)
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // Reached when at least one side is not a digit; the lower UTF-16 code unit comes first,
        // so '5' sorts before 'a'.
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

LaunchConfigurationStore::LaunchConfigurationStore(
    LaunchConfigurationDataSource& dataSource, const QString& appVersionString,
    const std::optional<QString>& buildNo, rx::Scheduler& scheduler,
    std::optional<rx::AnyPublisher<net::NetworkPath>> networkPaths, QObject* parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_versionAndBuildNoString(appVersionString + QLatin1Char('.') + buildNo.value_or(QStringLiteral("0")))
    , m_scheduler(scheduler) {
    hasCompleted.setNotify([this] { Q_EMIT hasCompletedChanged(); });
    if (networkPaths) {
        // A fetch that failed is tried again once the network is usable again.
        networkPaths
            ->sink(rx::weakly(this,
                              [](LaunchConfigurationStore& self, const net::NetworkPath& path) {
                                  // The in-flight count is checked as well because
                                  // fetchConfiguration() can be called directly and resets neither
                                  // hasCompleted nor error; without it, a path report could start
                                  // a second fetch beside that one.
                                  if (path.status == net::PathStatus::satisfied && self.hasCompleted.get() &&
                                      self.error && self.m_inFlight == 0)
                                      self.retryFetch();
                              }))
            .store(m_cancellables);
    }
    fetchConfiguration();
}

LaunchConfigurationStore::~LaunchConfigurationStore() = default;

LaunchConfigurationStore& LaunchConfigurationStore::sharedInstance() {
    // Asked on each call, so while an override is set the real store is not built here.
    if (LaunchConfigurationStore* store = sharedLaunchConfigurationStoreOverride())
        return *store;
    static LaunchConfigurationStore store(NetworkManager::sharedInstance(),
                                          Bundle::main()->versionNumberString(),
                                          Bundle::main()->ciBuildNumber(), rx::MainLoopScheduler::shared(),
                                          net::Reachability::sharedInstance().pathUpdates());
    return store;
}

void LaunchConfigurationStore::setSharedInstanceForTesting(LaunchConfigurationStore* store) {
    sharedLaunchConfigurationStoreOverride() = store;
}

void LaunchConfigurationStore::fetchConfiguration() {
    ++m_inFlight;
    m_dataSource.fetchLaunchConfiguration()
        .receiveOn(m_scheduler)
        .sink(rx::weakly(this,
                         [](LaunchConfigurationStore& self, const rx::Completion<AnyError>& completion) {
                             --self.m_inFlight;
                             if (!completion.isFinished()) {
                                 print(QStringLiteral("Error : ") + completion.error().description());
                                 self.error = completion.error();
                             }
                             // Comes last because it raises hasCompletedChanged, and listeners
                             // then read error and the gate's result.
                             self.hasCompleted = true;
                         }),
              rx::weakly(this, [](LaunchConfigurationStore& self, const LaunchConfiguration& configuration) {
                  print("Loaded Launch Config");
                  self.m_configuration = configuration;
                  const GateResult gate = self.checkConfigurationMeetsRequirements(configuration);
                  self.meetsRequirements = gate.meets;
                  self.requirementFailureReason = gate.reason;
                  print(configuration.description());
              }))
        .store(m_cancellables);
}

void LaunchConfigurationStore::retryFetch() {
    // While this is false the network watch does not start another retry. The old document stays
    // in m_configuration, so the getters keep serving its values during the new attempt.
    hasCompleted = false;
    meetsRequirements = false;
    error.reset();
    fetchConfiguration();
}

LaunchConfigurationStore::GateResult LaunchConfigurationStore::checkConfigurationMeetsRequirements(
    const std::optional<LaunchConfiguration>& configuration) const {
    if (!configuration)
        return {false, ConfigurationFailureReason::unknown};
    if (configuration->ios.denylist.contains(m_versionAndBuildNoString))
        return {false, ConfigurationFailureReason::disallowedVersion};
    if (compareVersionsNumerically(configuration->ios.minVersion, m_versionAndBuildNoString) > 0)
        return {false, ConfigurationFailureReason::versionToLow};
    return {true, std::nullopt};
}

double LaunchConfigurationStore::defaultZoomLevel() const {
    return m_configuration ? m_configuration->defaultZoomLevel.value_or(14.0) : 14.0;
}

double LaunchConfigurationStore::searchPaddingPercent() const {
    return m_configuration ? m_configuration->searchPaddingPercent.value_or(0.7) : 0.7;
}

double LaunchConfigurationStore::requeryPaddingTolerancePercent() const {
    return m_configuration ? m_configuration->requeryPaddingTolerancePercent.value_or(0.7) : 0.7;
}

// Has no fallback, so the caller must deal with an absent value.
std::optional<qint64> LaunchConfigurationStore::minimumPollingIntervalSec() const {
    return m_configuration ? m_configuration->minimumPollingIntervalSec : std::nullopt;
}

bool LaunchConfigurationStore::isParkingEnabled() const {
    return m_configuration && m_configuration->features && m_configuration->features->parking;
}

bool LaunchConfigurationStore::isFavouritesEnabled() const {
    return m_configuration && m_configuration->features && m_configuration->features->favourites;
}

bool LaunchConfigurationStore::isOffersAndDiscountsEnabled() const {
    return m_configuration && m_configuration->features && m_configuration->features->offersAndDiscounts;
}

bool LaunchConfigurationStore::isTurnByTurnEnabled() const {
    return turnByTurn().has_value();
}

// Returns a copy, so the result stays valid when a later fetch replaces the document.
std::optional<LaunchConfiguration::TurnByTurn> LaunchConfigurationStore::turnByTurn() const {
    if (!m_configuration || !m_configuration->features)
        return std::nullopt;
    return m_configuration->features->turnByTurn;
}

std::optional<double> LaunchConfigurationStore::gpsUpdateDistanceMeters() const {
    return m_configuration ? m_configuration->gpsUpdateDistanceMeters : std::nullopt;
}

} // namespace orvel

#include "moc_LaunchConfigurationStore.cpp"
