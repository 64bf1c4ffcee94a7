#include "shell/SingleInstance.h"

#include "app/common/DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <utility>

namespace orvel {

namespace {

// A later launch tries to reach the first one (which may be starting up) up to 50 times before
// it gives up: each try waits at most a second to connect (and as long for each step of the
// exchange once connected), with a tenth of a second between tries.
constexpr int kReachAttempts = 50;
constexpr int kWaitMs = 1000;

const QByteArray kBringForward = QByteArrayLiteral("bring-forward");

} // namespace

SingleInstance::SingleInstance(QString settingsPath, QObject* parent)
    : QObject(parent)
    , m_settingsPath(QFileInfo(settingsPath).absoluteFilePath()) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverNameFor(const QString& settingsPath) {
    const QByteArray key = QCryptographicHash::hash(QFileInfo(settingsPath).absoluteFilePath().toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    const QString name = QStringLiteral("orvel-") + QString::fromLatin1(key);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

SingleInstance::Claim SingleInstance::claim() {
    // The lock lives beside the settings, in their owner-only folder.
    const QString folder = QFileInfo(m_settingsPath).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_lock = std::make_unique<QLockFile>(m_settingsPath + QStringLiteral(".lock"));
    // Held for as long as the app runs; only a lock whose process has ended is stale.
    m_lock->setStaleLockTime(0);

    const QString name = serverNameFor(m_settingsPath);
    auto listen = [this, &name] {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket left by an instance that crashed: we hold the lock, so nobody listens there.
        if (!m_server->listen(name) && QLocalServer::removeServer(name))
            m_server->listen(name);
        if (!m_server->isListening())
            print(QStringLiteral("Later launches cannot reach this one (%1: %2)")
                      .arg(name, m_server->errorString()));
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
        return Claim::first;
    };
    if (m_lock->tryLock(0))
        return listen();
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_problem = QStringLiteral("cannot make the lock file %1").arg(m_lock->fileName());
        m_lock.reset();
        return Claim::unguarded;
    }

    for (int attempt = 0; attempt < kReachAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(kWaitMs)) {
            socket.write(kBringForward + '\n');
            socket.waitForBytesWritten(kWaitMs);
            // The answer comes once the first instance's event loop runs; the request stands
            // either way.
            socket.waitForReadyRead(kWaitMs);
            socket.disconnectFromServer();
            m_lock.reset();
            return Claim::alreadyRunning;
        }
        QThread::msleep(100);
        // The holder may have ended meanwhile: this launch takes its place.
        if (m_lock->tryLock(0))
            return listen();
    }
    m_problem =
        QStringLiteral("another instance holds %1 but does not answer on %2").arg(m_lock->fileName(), name);
    m_lock.reset();
    return Claim::notAnswering;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine().trimmed() == kBringForward)
                bringForward();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        read(); // the request may be in already
    }
}

void SingleInstance::setWindow(QWindow* window) {
    m_window = window;
    if (std::exchange(m_forwardPending, false))
        bringForward();
}

void SingleInstance::bringForward() {
    if (!m_window) {
        m_forwardPending = true;
        return;
    }
    print(QStringLiteral("A second launch brought the window forward"));
    if (Qt::WindowStates states = m_window->windowStates(); states.testFlag(Qt::WindowMinimized))
        m_window->setWindowStates(states.setFlag(Qt::WindowMinimized, false));
    if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace orvel

#include "moc_SingleInstance.cpp"
