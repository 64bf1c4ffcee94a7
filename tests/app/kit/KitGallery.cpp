// Renders the kit's views and icons in light and dark to PNG files, for a look at them:
//   kit_gallery <output dir> [flavour]
// writes <flavour>-views-light.png, <flavour>-views-dark.png, <flavour>-icons-light.png, ...
#include "Theme.h"
#include "app/common/UrlOpener.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

namespace {

bool render(const QString& page, const QString& path) {
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties({{QStringLiteral("page"), page}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(430, 900);
    view.setSource(QUrl(QStringLiteral("qrc:/gallery/KitGallery.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return false;
    }
    view.show();
    // Let images load and a few frames settle (animations are mid-way, as a traveller sees them).
    QEventLoop loop;
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
        if (++frames == 6) // then let the short entry animations (about 0.25 s) end
            QTimer::singleShot(600, &loop, &QEventLoop::quit);
        view.update();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, not a measurement
    view.update();
    loop.exec();
    const QImage image = view.grabWindow();
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "kit_gallery: could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-gallery");
    const QString flavour = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("orvel");
    QDir().mkpath(dir);
    orvel::UrlOpener::setOpenerForTesting([](const QUrl&) { return true; });
    orvel::kit::Theme* theme = orvel::kit::Theme::shared();
    theme->setFlavour(flavour);
    bool ok = true;
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        theme->setAppearanceOverride(appearance);
        for (const QString& page :
             {QStringLiteral("views"), QStringLiteral("icons"), QStringLiteral("sheets")})
            ok = render(page, QStringLiteral("%1/%2-%3-%4.png").arg(dir, flavour, page, appearance)) && ok;
    }
    return ok ? 0 : 1;
}
