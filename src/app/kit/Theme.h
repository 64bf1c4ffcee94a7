#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QQmlPropertyMap>

namespace orvel::kit {

// The appearance and flavour every view is drawn in, and the colour and font tables as QML reads
// them. One instance per process (C++ owned), shared by every engine.
//
// Dark mode follows the system: the application palette's window lightness (Qt 6.4 has no
// colour-scheme hint). ORVEL_APPEARANCE=light|dark, or `appearanceOverride`, pins it, for tests,
// screenshots and travellers who want it fixed.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QString appearanceOverride READ appearanceOverride WRITE setAppearanceOverride NOTIFY appearanceChanged)
    Q_PROPERTY(QString flavour READ flavour WRITE setFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isPellFlavour READ isPellFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isZelviFlavour READ isZelviFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isOrvelFlavour READ isOrvelFlavour NOTIFY flavourChanged)
    // The colour members by path with "_" for "." ("appTextColor", "Map_Cycle_OrvelLegend_lts1"),
    // resolved for the current appearance; bindings follow appearance changes.
    Q_PROPERTY(QQmlPropertyMap* colors READ colors CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static Theme* shared();
    static Theme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    bool dark() const { return m_dark; }
    QString appearanceOverride() const { return m_override; }
    void setAppearanceOverride(const QString& value); // "", "light" or "dark"
    QString flavour() const { return m_flavour; }
    void setFlavour(const QString& flavour);
    bool isPellFlavour() const { return m_flavour == QLatin1String("pell"); }
    bool isZelviFlavour() const { return m_flavour == QLatin1String("zelvi"); }
    bool isOrvelFlavour() const { return m_flavour == QLatin1String("orvel"); }
    QQmlPropertyMap* colors() const { return m_colors; }
    QString fontFamily() const;

    // The app font (`weight` as QML's Font.Medium and so on).
    Q_INVOKABLE QFont font(double size, int weight) const;
    // A colour member by its path ("Map.Cycle.OrvelLegend.lts1") for the current appearance.
    Q_INVOKABLE QColor color(const QString& path) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void appearanceChanged();
    void flavourChanged();

private:
    Theme();
    void refreshAppearance();
    void refreshColors();

    QString m_override;
    QString m_flavour = QStringLiteral("orvel");
    bool m_dark = false;
    QQmlPropertyMap* m_colors = nullptr;
};

// The image catalogue as QML reads it: addresses of assets for Image.source, and the lookups.
class Images : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Images* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The address of an asset drawn for the appearance (pass Theme.dark, so the binding follows
    // it); glyph assets are drawn in `tint` when it is a colour.
    Q_INVOKABLE QString url(const QString& asset, bool dark, const QVariant& tint = QVariant()) const;
    // The asset of a member path ("BannerError.info") in the current flavour; "" when unknown.
    Q_INVOKABLE QString member(const QString& path) const;
    Q_INVOKABLE bool hasArt(const QString& asset) const;
    // Lookups by the raw values of the model's enumerations ("bus_stop", "bicycle", "uturn-left").
    Q_INVOKABLE QString transportIconForStop(const QString& pointOfInterestType) const;
    Q_INVOKABLE QString transportIconForLeg(const QString& legType) const;
    Q_INVOKABLE QString manoeuvreIcon(const QString& action, const QString& transportType = QString()) const;

private:
    Images() = default;
};

} // namespace orvel::kit
