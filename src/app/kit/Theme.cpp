#include "Theme.h"

#include "OrvelColors.h"
#include "OrvelFonts.h"
#include "OrvelImages.h"

#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/PointOfInterest.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickImageProvider>
#include <QUrl>
#include <QUrlQuery>

namespace orvel::kit {

namespace {

// Serves "image://orvel/<asset>[?dark=1&tint=AARRGGBB]" from the image catalogue.
class OrvelImageProvider final : public QQuickImageProvider {
public:
    OrvelImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override {
        const qsizetype q = id.indexOf(u'?');
        const QString asset = QUrl::fromPercentEncoding(id.left(q < 0 ? id.size() : q).toUtf8());
        const QUrlQuery query(q < 0 ? QString() : id.mid(q + 1));
        const bool dark = query.queryItemValue(QStringLiteral("dark")) == QLatin1String("1");
        QColor tint;
        const QString tintText = query.queryItemValue(QStringLiteral("tint"));
        if (!tintText.isEmpty())
            tint = QColor(u'#' + tintText);
        QSize wanted = requestedSize;
        const QSize natural = OrvelImages::naturalSize(asset);
        if (wanted.isValid() && (wanted.width() <= 0 || wanted.height() <= 0) && natural.isValid()) {
            // One side given: keep the natural aspect ratio.
            wanted = wanted.width() > 0
                         ? QSize(wanted.width(), wanted.width() * natural.height() / natural.width())
                         : QSize(wanted.height() * natural.width() / natural.height(), wanted.height());
        } else if (wanted.isValid() && !wanted.isEmpty() && natural.isValid() && !natural.isEmpty()) {
            // Both sides given: the art keeps its aspect ratio and covers the box, so a view that
            // fits, crops or stretches it decides; circles never come out as ellipses.
            wanted = natural.scaled(wanted, Qt::KeepAspectRatioByExpanding);
        }
        QImage image = OrvelImages::render(asset, wanted, tint, dark);
        if (image.isNull()) // an empty image, never a broken one
            image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied), image.fill(Qt::transparent);
        if (size)
            *size = image.size();
        return image;
    }
};

QString keyOf(std::string_view path) {
    QString key = QString::fromLatin1(path.data(), qsizetype(path.size()));
    key.replace(u'.', u'_');
    return key;
}

} // namespace

Theme::Theme()
    : m_colors(new QQmlPropertyMap(this)) {
    m_override = qEnvironmentVariable("ORVEL_APPEARANCE");
    if (qApp)
        qApp->installEventFilter(this);
    OrvelFonts::ensureRegistered();
    watchDesktopScheme();
    refreshAppearance();
    refreshColors();
}

Theme* Theme::shared() {
    static Theme* instance = new Theme(); // lives as long as the process, like the app's window
    return instance;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
    Theme* theme = shared();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void Theme::setAppearanceOverride(const QString& value) {
    if (value == m_override)
        return;
    m_override = value;
    refreshAppearance();
    emit appearanceChanged(); // the override itself changed even when `dark` did not
}

void Theme::setFlavour(const QString& flavour) {
    if (flavour == m_flavour)
        return;
    m_flavour = flavour;
    refreshColors();
    emit flavourChanged();
}

QString Theme::fontFamily() const {
    return OrvelFonts::family();
}

QString Theme::appName() const {
    if (isZelviFlavour())
        return QStringLiteral("Zelvi");
    if (isPellFlavour())
        return QStringLiteral("Pell");
    return QStringLiteral("Orvel");
}

QFont Theme::font(double size, int weight) const {
    return OrvelFonts::customFont(size, static_cast<QFont::Weight>(weight), isPellFlavour());
}

qreal Theme::spacedLineHeight(const QFont& font, qreal spacing) const {
    return QFontMetricsF(font).height() + spacing;
}

void Theme::loadFonts() const {
    // One size per weight: the sizes of a weight share its font file.
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold})
        (void)QFontMetricsF(font(15, weight)).height();
}

QColor Theme::color(const QString& path) const {
    return color(path, m_dark);
}

QColor Theme::color(const QString& path, bool dark) const {
    const auto c = OrvelColors::member(path.toStdString(), isPellFlavour());
    return c ? c->resolved(dark) : QColor();
}

QColor Theme::transportColor(const QString& pointOfInterestType, bool dark) const {
    if (const auto type = pointOfInterestTypeFromRaw(pointOfInterestType))
        return OrvelColors::transportColor(*type).resolved(dark);
    const auto text = OrvelColors::member("appTextColor", isPellFlavour());
    return text ? text->resolved(dark) : QColor();
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // Where the desktop states no preference, its palette decides; Qt sends the application a
    // palette change when the desktop's theme changes it, and the windows a theme change.
    if ((watched == qApp && event->type() == QEvent::ApplicationPaletteChange) ||
        (event->type() == QEvent::ThemeChange && watched->isWindowType()))
        refreshAppearance();
    bool keyboard = m_keyboardFocusVisible;
    switch (event->type()) {
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            keyboard = true;
            break;
        default:
            break;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        keyboard = false;
        break;
    default:
        break;
    }
    if (keyboard != m_keyboardFocusVisible) {
        m_keyboardFocusVisible = keyboard;
        Q_EMIT keyboardFocusVisibleChanged();
    }
    return QObject::eventFilter(watched, event);
}

bool Theme::resolveDark(const QString& override, std::optional<DesktopScheme> desktop, bool paletteIsDark) {
    if (override == QLatin1String("dark"))
        return true;
    if (override == QLatin1String("light"))
        return false;
    if (desktop == DesktopScheme::preferDark)
        return true;
    if (desktop == DesktopScheme::preferLight)
        return false;
    return paletteIsDark;
}

void Theme::setDesktopScheme(std::optional<DesktopScheme> scheme) {
    m_desktopScheme = scheme;
    refreshAppearance();
}

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
std::optional<Theme::DesktopScheme> schemeOf(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint raw = value.toUInt(&ok);
    if (!ok || raw > 2)
        return std::nullopt;
    return static_cast<Theme::DesktopScheme>(raw);
}
} // namespace

void Theme::watchDesktopScheme() {
    // Tests and screenshots pin the look; the desktop is not asked then.
    if (!m_override.isEmpty() || qEnvironmentVariableIsSet("ORVEL_TEST_MODE"))
        return;
    followDesktopScheme(QDBusConnection::sessionBus());
}

bool Theme::followDesktopScheme(QDBusConnection bus) {
    if (m_portalBus && m_portalBus->name() == bus.name() && m_portalBus->isConnected())
        return m_followsPortal;
    if (m_portalBus) {
        m_portalBus->disconnect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                                this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
        delete m_portalCalls; // a Read still on its way answers no more
    }
    m_portalBus = bus;
    m_portalCalls = new QObject(this);
    m_followsPortal = false;
    if (!bus.isConnected()) {
        qWarning().noquote() << "The desktop's light or dark look is followed through the palette only: no "
                                "session bus to ask its settings portal ("
                             << bus.lastError().message() << ")";
        return false;
    }
    // The signal's value arrives as a QDBusVariant; QtDBus refuses a slot whose argument type is
    // not yet known to the meta-type system, which it is not when nothing has used it yet.
    qRegisterMetaType<QDBusVariant>();
    m_followsPortal = bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                                  QStringLiteral("ssv"), this,
                                  SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    if (!m_followsPortal) {
        qWarning().noquote() << "The desktop's light or dark look is followed through the palette only: its "
                                "settings portal's changes could not be subscribed to ("
                             << bus.lastError().message() << ")";
        return false;
    }
    QDBusMessage read =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    read << kAppearance << kColorScheme;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), m_portalCalls);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            setDesktopScheme(schemeOf(reply.arguments().constFirst()));
    });
    return true;
}

void Theme::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == kAppearance && key == kColorScheme)
        setDesktopScheme(schemeOf(value.variant()));
}

void Theme::refreshAppearance() {
    const bool paletteIsDark = qApp && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const bool dark = resolveDark(m_override, m_desktopScheme, paletteIsDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    refreshColors();
    emit appearanceChanged();
}

void Theme::refreshColors() {
    // All at once: one by one, each new key rebuilt the map's type.
    QVariantHash colours;
    for (std::string_view path : OrvelColors::memberPaths()) {
        const auto c = OrvelColors::member(path, isPellFlavour());
        colours.insert(keyOf(path), c ? QVariant::fromValue(c->resolved(m_dark)) : QVariant());
    }
    m_colors->insert(colours);
}

Images* Images::create(QQmlEngine* engine, QJSEngine*) {
    // The views show assets through this provider; it is installed with the first use of the
    // catalogue in an engine, so no composition root has to remember it.
    if (engine && !engine->imageProvider(QStringLiteral("orvel")))
        engine->addImageProvider(QStringLiteral("orvel"), new OrvelImageProvider);
    return new Images;
}

QString Images::url(const QString& asset, bool dark, const QVariant& tint) const {
    const QColor colour = tint.canConvert<QColor>() ? tint.value<QColor>() : QColor();
    // A flavour may have art of its own under an asset's name, kept as "<asset>@<flavour>".
    const QString own = asset + u'@' + Theme::shared()->flavour();
    return OrvelImages::url(OrvelImages::naturalSize(own).isValid() ? own : asset, colour, dark);
}

QString Images::member(const QString& path) const {
    return OrvelImages::member(path.toStdString(), Theme::shared()->isPellFlavour()).value_or(QString());
}

bool Images::hasArt(const QString& asset) const {
    return OrvelImages::hasArt(asset);
}

QSize Images::naturalSize(const QString& asset) const {
    return OrvelImages::naturalSize(asset);
}

QString Images::transportIconForStop(const QString& pointOfInterestType) const {
    const auto type = pointOfInterestTypeFromRaw(pointOfInterestType);
    return type ? OrvelImages::transportIcon(*type) : QString();
}

QString Images::transportIconForLeg(const QString& legType) const {
    const auto type = journeyLegTypeFromRaw(legType);
    return type ? OrvelImages::transportIcon(*type) : QString();
}

QString Images::manoeuvreIcon(const QString& action, const QString& transportType) const {
    const auto a = directionActionFromRaw(action);
    return OrvelImages::manoeuvreIcon(a.value_or(DirectionAction::unknown),
                                      transportType.isEmpty() ? std::nullopt
                                                              : std::optional<QString>(transportType));
}

} // namespace orvel::kit

#include "moc_Theme.cpp"
