/*
 * Turns a short text setting into a choice of location source, back into text, and into a running
 * source object. parse() checks only the form of the text and the coordinate, and explains a
 * refusal in a message quoting the input as given. makeLocationSource() then builds the matching
 * source without checking the choice again.
 */
#include "platform/location/LocationSourceChoice.h"

#include "platform/location/FixedLocationSource.h"
#include "platform/location/NmeaReplaySource.h"
#include "platform/location/SystemLocationSource.h"

#include <QCoreApplication>

#include <cmath>

namespace orvel {

namespace {

std::optional<double> decimal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // C locale: "." is the decimal mark
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

Result<LocationSourceChoice, QString> LocationSourceChoice::parse(const QString& text) {
    using R = Result<LocationSourceChoice, QString>;
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("system"))
        return R::success(system());
    if (trimmed.startsWith(QLatin1String("fixed:"))) {
        const QStringList parts = trimmed.mid(6).split(QLatin1Char(','));
        // Exactly two parts are required, so a decimal comma is refused: "37,8,144,9" splits into
        // four.
        if (parts.size() == 2) {
            const auto latitude = decimal(parts[0]);
            const auto longitude = decimal(parts[1]);
            // NAN merely fills the gap for a number that did not parse; the test below requires
            // both numbers before the coordinate is used.
            const GeoCoordinate coordinate{latitude.value_or(NAN), longitude.value_or(NAN)};
            if (latitude && longitude && coordinate.isValid())
                return R::success(fixed(coordinate));
        }
        return R::failure(QStringLiteral("\"%1\": a fixed position is written fixed:<latitude>,<longitude> "
                                         "in decimal degrees, as in fixed:-37.8124517,144.9595111")
                              .arg(text));
    }
    if (trimmed.startsWith(QLatin1String("nmea:"))) {
        // Everything after the prefix is the path, commas and inner spaces included. Whether the
        // file exists is not looked at here.
        const QString path = trimmed.mid(5);
        if (!path.isEmpty())
            return R::success(nmeaReplay(path));
        return R::failure(
            QStringLiteral("\"%1\": an NMEA replay is written nmea:<path of the log>").arg(text));
    }
    return R::failure(
        QStringLiteral(
            "\"%1\" names no location source (system, fixed:<latitude>,<longitude> or nmea:<path>)")
            .arg(text));
}

QString LocationSourceChoice::toString() const {
    switch (kind) {
    case Kind::System:
        return QStringLiteral("system");
    case Kind::Fixed:
        // Ten significant digits keep 144.9595111 whole. Very small values come out with an
        // exponent, such as 1e-05, which parse() reads back. QString::number() writes "." in every
        // locale, so the comma stays free as the separator.
        return QStringLiteral("fixed:%1,%2")
            .arg(QString::number(fixedCoordinate.latitude, 'g', 10),
                 QString::number(fixedCoordinate.longitude, 'g', 10));
    case Kind::NmeaReplay:
        return QStringLiteral("nmea:") + nmeaPath;
    }
    // Reached only if kind holds a value outside the three cases.
    return {};
}

std::shared_ptr<LocationSource> makeLocationSource(const LocationSourceChoice& choice,
                                                   rx::Scheduler& scheduler) {
    switch (choice.kind) {
    case LocationSourceChoice::Kind::Fixed:
        return std::make_shared<FixedLocationSource>(
            scheduler, FixedLocationSource::stillLocation(choice.fixedCoordinate));
    case LocationSourceChoice::Kind::NmeaReplay:
        return NmeaReplaySource::fromFile(scheduler, choice.nmeaPath);
    case LocationSourceChoice::Kind::System:
        // Leaves the switch for the system source built below, where a kind outside the cases
        // would end up as well.
        break;
    }
    // The desktop's location service wants to know which application asks.
    const QString desktopId = QCoreApplication::applicationName();
    return std::make_shared<SystemLocationSource>(scheduler, QStringLiteral("geoclue2"),
                                                  QVariantMap{{QStringLiteral("desktopId"), desktopId}});
}

} // namespace orvel
