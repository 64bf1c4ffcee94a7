/*
 * Passes positions and errors from a Qt Positioning plugin on to this source's listeners. Position
 * updates are converted and delivered directly from Qt's signal, while errors go through the
 * scheduler and arrive on a later turn. The plugin object may be null for the whole life of the
 * source; construction then only logs it, and starting reports it as an error. One pending-error
 * handle serves both kinds of failure, and stopping cancels it.
 */
#include "platform/location/SystemLocationSource.h"

#include "platform/reactive/Scheduler.h"

#include <QGeoPositionInfoSource>
#include <QLoggingCategory>

namespace orvel {

Q_LOGGING_CATEGORY(lcSystemLocation, "orvel.location.system")

namespace {

// -1 stands for a missing value, so that it can't be taken for a real reading of 0, such as
// standing still or heading north.
double attribute(const QGeoPositionInfo& info, QGeoPositionInfo::Attribute which) {
    return info.hasAttribute(which) ? info.attribute(which) : -1.0;
}

Location toLocation(const QGeoPositionInfo& info) {
    const QGeoCoordinate coordinate = info.coordinate();
    Location location;
    location.latitude = coordinate.latitude();
    location.longitude = coordinate.longitude();
    location.horizontalAccuracy = attribute(info, QGeoPositionInfo::HorizontalAccuracy);
    // A 2D coordinate has no altitude, so altitude and vertical accuracy keep their Location
    // defaults.
    if (coordinate.type() == QGeoCoordinate::Coordinate3D) {
        location.altitude = coordinate.altitude();
        location.verticalAccuracy = attribute(info, QGeoPositionInfo::VerticalAccuracy);
    }
    location.speed = attribute(info, QGeoPositionInfo::GroundSpeed);
    location.course = attribute(info, QGeoPositionInfo::Direction);
    return location;
}

// Only a refusal of access maps to Denied. Other errors share one code, and the plugin name and
// error number in the text tell them apart.
LocationError toError(QGeoPositionInfoSource::Error error, const QString& plugin) {
    if (error == QGeoPositionInfoSource::AccessError)
        return {LocationError::Code::Denied, QStringLiteral("the location service refused access")};
    return {
        LocationError::Code::LocationUnknown,
        QStringLiteral("the location service (%1) gives no position (error %2)").arg(plugin).arg(int(error))};
}

} // namespace

SystemLocationSource::SystemLocationSource(rx::Scheduler& scheduler, const QString& pluginName,
                                           const QVariantMap& parameters)
    : LocationSource(scheduler)
    , m_source(QGeoPositionInfoSource::createSource(pluginName, parameters, nullptr))
    , m_pluginName(pluginName) {
    if (!m_source) {
        qCWarning(lcSystemLocation).noquote()
            << QStringLiteral("no location service (%1) on this system").arg(pluginName);
        return;
    }
    // The plugin object is also the context of both connections, so they end with it and the
    // captured `this` is not used through them afterwards.
    QObject::connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, m_source.get(),
                     [this](const QGeoPositionInfo& info) {
                         if (!info.isValid() || !info.coordinate().isValid())
                             return;
                         const Location location = toLocation(info);
                         // The span points at a local variable and is valid only during this call.
                         deliverLocations(std::span<const Location>(&location, 1));
                     });
    QObject::connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, m_source.get(),
                     [this](QGeoPositionInfoSource::Error error) {
                         // Some plugins fail inside startUpdates(): tell listeners on a later turn.
                         if (error == QGeoPositionInfoSource::NoError)
                             return;
                         const LocationError failure = toError(error, m_pluginName);
                         m_pendingError =
                             this->scheduler().schedule([this, failure] { deliverError(failure); });
                     });
}

// Defined here because the header only forward-declares QGeoPositionInfoSource, and unique_ptr
// needs the complete type to delete it.
SystemLocationSource::~SystemLocationSource() = default;

void SystemLocationSource::startUpdates() {
    if (!m_source) {
        const LocationError error{
            LocationError::Code::LocationUnknown,
            QStringLiteral("no location service (%1) on this system").arg(m_pluginName)};
        m_pendingError = scheduler().schedule([this, error] { deliverError(error); });
        return;
    }
    m_source->startUpdates();
}

void SystemLocationSource::stopUpdates() {
    // Comes before the null test because the error for a missing service waits in the same handle.
    // Without it, a listener could be told of a failure after stopping.
    m_pendingError.cancel();
    if (m_source)
        m_source->stopUpdates();
}

} // namespace orvel
