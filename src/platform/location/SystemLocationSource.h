#pragma once

#include "platform/location/LocationSource.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class QGeoPositionInfoSource;

namespace orvel {

// The desktop's own location service through Qt Positioning ("geoclue2" by default). Where the
// service or its plugin is missing, starting reports "location unknown" once and nothing more;
// a refusal by the service is reported as "denied". The desktop has no compass: no heading.
class SystemLocationSource final : public LocationSource {
public:
    explicit SystemLocationSource(rx::Scheduler& scheduler,
                                  const QString& pluginName = QStringLiteral("geoclue2"),
                                  const QVariantMap& parameters = {});
    ~SystemLocationSource() override;

    bool isAvailable() const { return m_source != nullptr; }

protected:
    void startUpdates() override;
    void stopUpdates() override;

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    QString m_pluginName;
    rx::AnyCancellable m_pendingError;
};

} // namespace orvel
