// Runs the web sheet's view tests (tst_*.qml) with the page engine set up before the application
// object, as the app does. They need a window system: CTest runs them under Xvfb.
#include "Backend.h"
#include "QuickTestSetup.h"
#include "app/kit/WebPageEngine.h"
#include "app/kit/WindowRenderer.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

// The sample backend as the app's configured backend (ORVEL_BACKEND_URL), started with the first
// serve(): with the certificate made at build time ("genuine"), or on the same address with a
// certificate of another key ("impostor") or with the build's key in a certificate for another
// name ("elsewhere"). serve() answers the backend's origin, empty when it cannot start.
class BackendPages : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString serve(const QString& certificate) {
        if (m_backend) {
            m_backend->stop();
            m_backend->wait();
            m_backend.reset();
        }
        orvel::backend::BackendOptions options;
        options.port = m_port;
        options.httpPort = -1;
        options.quiet = true;
        if (certificate == QLatin1String("impostor")) {
            options.certFile = ORVEL_IMPOSTOR_TLS_DIR "/cert.pem";
            options.keyFile = ORVEL_IMPOSTOR_TLS_DIR "/key.pem";
        } else if (certificate == QLatin1String("elsewhere")) {
            options.certFile = ORVEL_IMPOSTOR_TLS_DIR "/elsewhere.pem";
            options.keyFile = ORVEL_BACKEND_TLS_DIR_PUBLIC "/key.pem";
        } else if (certificate != QLatin1String("genuine")) {
            return {};
        }
        m_backend = std::make_unique<orvel::backend::Backend>(options);
        std::string error;
        if (!m_backend->start(error)) {
            qWarning("sample backend: %s", error.c_str());
            m_backend.reset();
            return {};
        }
        m_port = m_backend->httpsPort();
        const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(m_port);
        qputenv("ORVEL_BACKEND_URL", origin.toUtf8());
        return origin;
    }
    ~BackendPages() override {
        if (m_backend) {
            m_backend->stop();
            m_backend->wait();
        }
    }

private:
    std::unique_ptr<orvel::backend::Backend> m_backend;
    int m_port = 0;
};

class KitWebTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { orvel::test::prepareQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        orvel::test::prepareQuickTestEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("pagesFolder"),
                                                  QUrl::fromLocalFile(QStringLiteral(ORVEL_WEB_PAGES_DIR)));
        engine->rootContext()->setContextProperty(QStringLiteral("backendPages"), &m_backendPages);
    }

private:
    BackendPages m_backendPages;
};

int main(int argc, char** argv) {
    orvel::kit::WebPageEngine::initializeBeforeApplication(orvel::kit::chooseWindowRenderer());
    KitWebTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "kit_web", nullptr, &setup);
}

#include "WebQuickTestMain.moc"
