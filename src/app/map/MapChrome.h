#pragma once

#include "FilterPOIType.h"
#include "LegendFlags.h"
#include "MapStore.h"
#include "platform/reactive/AnyCancellable.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvel {

class LaunchConfigurationStore;

class UserDefaults;

// What the map's chrome (filter bar, overlay controls, legends, loading-error panel) asks of the
// app: which filters the bar offers, the chip width rule, the parking-legend flag and the legend
// sheets' presentation and closing. Reads the shared launch configuration and user defaults; main
// thread.
class MapChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True once the launch configuration has arrived with a "parking" feature.
    Q_PROPERTY(bool parkingEnabled READ parkingEnabled NOTIFY parkingEnabledChanged)
    // The parking legend flag: 0 never opened by itself, 1 it did, 2 chosen again since.
    Q_PROPERTY(int parkingLegendFlag READ parkingLegendFlag NOTIFY parkingLegendFlagChanged)

public:
    explicit MapChrome(QObject* parent = nullptr);
    MapChrome(LaunchConfigurationStore& configuration, UserDefaults& defaults, rx::Scheduler& scheduler,
              QObject* parent = nullptr);
    ~MapChrome() override;

    bool parkingEnabled() const;
    int parkingLegendFlag() const { return m_parkingLegendFlag; }

    // The asset catalogue's colour `asset` for the appearance; the text colour when it has none.
    Q_INVOKABLE QColor namedColor(const QString& asset, bool dark) const;

    // The filter bar's chips, in order: public transport then cycling ("zelvi": cycling first),
    // then parking when enabled.
    static QList<FilterPOIType> filters(const QString& flavour, bool parkingEnabled);
    Q_INVOKABLE QVariantList filterList(const QString& flavour, bool parkingEnabled) const;
    // Width of one chip in a bar of `totalFilters` spanning `width`: two chips share it less 30,
    // three or more take a third of it but at least 140.
    static double filterChipWidth(double width, int totalFilters);
    Q_INVOKABLE double chipWidth(double width, int totalFilters) const {
        return filterChipWidth(width, totalFilters);
    }
    // A chip's icon asset, its icon width, and its title key ("" for none).
    Q_INVOKABLE QString chipIcon(int filter) const;
    Q_INVOKABLE double chipIconWidth(int filter) const;
    Q_INVOKABLE QString chipTitle(int filter) const;

    // Whether a filter has a legend (public transport, cycling, parking), and presenting it as a
    // modal sheet: a fresh sheet on every call.
    Q_INVOKABLE bool hasLegend(int filter) const;
    Q_INVOKABLE void presentLegend(int filter) const {
        presentLegendSheet(static_cast<FilterPOIType>(filter));
    }
    static void presentLegendSheet(FilterPOIType filter);
    // A sheet's "OK": dismisses it; the parking sheet also advances the first-time hint.
    Q_INVOKABLE void closeLegend(bool parking);

    // The locate-me control: reposition, then log the tap.
    Q_INVOKABLE void locateMe(orvel::MapStore* store) const;

Q_SIGNALS:
    void parkingEnabledChanged();
    void parkingLegendFlagChanged();

private:
    LaunchConfigurationStore& m_configuration;
    UserDefaults& m_defaults;
    LegendFlags m_legendFlags;
    int m_parkingLegendFlag = 0;
    rx::AnyCancellable m_flagSubscription;
};

} // namespace orvel
