// Runs the kit's view tests (tst_*.qml): each file gets a fresh engine with the kit's module.
#include "QuickTestSetup.h"
#include "app/common/DebugLog.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

// What the debug log receives between start() and stop(), for the views' tests.
class PrintCapture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void start() { m_capture = std::make_unique<orvel::ScopedPrintCapture>(); }
    Q_INVOKABLE QStringList lines() const { return m_capture ? m_capture->lines() : QStringList(); }
    Q_INVOKABLE void stop() { m_capture.reset(); }

private:
    std::unique_ptr<orvel::ScopedPrintCapture> m_capture;
};

class KitTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("printCapture"), &m_printCapture);
    }

private:
    PrintCapture m_printCapture;
};

QUICK_TEST_MAIN_WITH_SETUP(kit, KitTestSetup)

#include "QuickTestMain.moc"
