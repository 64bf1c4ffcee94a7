#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFont>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QQmlPropertyMap>

#include <optional>

namespace orvel::kit {

// The appearance and flavour every view is drawn in, and the colour and font tables as QML reads
// them. One instance per process (C++ owned), shared by every engine.
//
// Dark mode follows the desktop: its colour-scheme preference where the desktop reports one
// (the freedesktop settings portal's "color-scheme", read at start and followed when it changes),
// else the application palette's window lightness (Qt 6.4 has no colour-scheme hint of its own).
// ORVEL_APPEARANCE=light|dark, or `appearanceOverride`, pins it, for tests, screenshots and
// travellers who want it fixed.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QString appearanceOverride READ appearanceOverride WRITE setAppearanceOverride NOTIFY
                   appearanceChanged)
    Q_PROPERTY(QString flavour READ flavour WRITE setFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isPellFlavour READ isPellFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isZelviFlavour READ isZelviFlavour NOTIFY flavourChanged)
    Q_PROPERTY(bool isOrvelFlavour READ isOrvelFlavour NOTIFY flavourChanged)
    // The flavour's name as travellers read it ("Zelvi"): the window's title, and where a text
    // names the app.
    Q_PROPERTY(QString appName READ appName NOTIFY flavourChanged)
    // The colour members by path with "_" for "." ("appTextColor", "Map_Cycle_OrvelLegend_lts1"),
    // resolved for the current appearance; bindings follow appearance changes.
    Q_PROPERTY(QQmlPropertyMap* colors READ colors CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // Whether focus rings show: true after a navigation key (Tab, Shift+Tab, an arrow), false
    // after a mouse press or a touch, so a control focused by a click or handed the focus back
    // after a mouse-driven sheet shows no ring. False until the keyboard moves the focus.
    Q_PROPERTY(bool keyboardFocusVisible READ keyboardFocusVisible NOTIFY keyboardFocusVisibleChanged)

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
    QString appName() const;
    QQmlPropertyMap* colors() const { return m_colors; }
    QString fontFamily() const;
    bool keyboardFocusVisible() const { return m_keyboardFocusVisible; }

    // The app font (`weight` as QML's Font.Medium and so on).
    Q_INVOKABLE QFont font(double size, int weight) const;
    // The height a line of `font` takes with `spacing` points below it: the font's line height
    // (ascent and descent) plus the spacing. Every text with spaced lines sets its fixed line
    // height from this (SpacedText does, and takes the spacing under the last line back).
    Q_INVOKABLE qreal spacedLineHeight(const QFont& font, qreal spacing) const;
    // Loads the font engines of the app font's weights on the calling thread (each thread keeps
    // its own), so the first views that measure text with them do not.
    void loadFonts() const;
    // A colour member by its path ("Map.Cycle.OrvelLegend.lts1") for the current appearance, or
    // for the appearance `dark` (for a colour drawn on a ground that keeps one look).
    Q_INVOKABLE QColor color(const QString& path) const;
    Q_INVOKABLE QColor color(const QString& path, bool dark) const;
    // The transport colour of a stop's kind (its raw type, "tram_stop") in the appearance `dark`
    // (pass Theme.dark so a binding follows it); the text colour for an unknown kind.
    Q_INVOKABLE QColor transportColor(const QString& pointOfInterestType, bool dark) const;

    // The desktop's colour-scheme preference as the settings portal states it.
    enum class DesktopScheme { noPreference = 0, preferDark = 1, preferLight = 2 };
    // Dark or light: the override ("light", "dark") first, then a stated desktop preference, then
    // the palette.
    static bool resolveDark(const QString& override, std::optional<DesktopScheme> desktop,
                            bool paletteIsDark);
    // The preference the desktop stated (tests set it, as the portal does).
    void setDesktopScheme(std::optional<DesktopScheme> scheme);
    // Follows the colour-scheme preference of the desktop's settings portal on `bus`: read now and
    // taken again on every change it announces. The app does this on the session bus when it
    // starts, unless the look is pinned or it runs in test mode; the test driver's "system" look
    // and tests call it themselves. A call with another bus follows that bus's portal instead.
    // False, after one log line saying so, where the portal's changes cannot be followed; the
    // palette still decides then.
    bool followDesktopScheme(QDBusConnection bus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void appearanceChanged();
    void flavourChanged();
    void keyboardFocusVisibleChanged();

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    Theme();
    void refreshAppearance();
    void refreshColors();
    void watchDesktopScheme();
    std::optional<DesktopScheme> m_desktopScheme;
    std::optional<QDBusConnection> m_portalBus;
    QObject* m_portalCalls = nullptr; // owns the portal calls on their way
    bool m_followsPortal = false;

    QString m_override;
    QString m_flavour = QStringLiteral("orvel");
    bool m_dark = false;
    bool m_keyboardFocusVisible = false;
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
    // The size an asset is drawn at when a view leaves it as it is; empty when unknown.
    Q_INVOKABLE QSize naturalSize(const QString& asset) const;
    // Lookups by the raw values of the model's enumerations ("bus_stop", "bicycle", "uturn-left").
    Q_INVOKABLE QString transportIconForStop(const QString& pointOfInterestType) const;
    Q_INVOKABLE QString transportIconForLeg(const QString& legType) const;
    Q_INVOKABLE QString manoeuvreIcon(const QString& action, const QString& transportType = QString()) const;

private:
    Images() = default;
};

} // namespace orvel::kit
