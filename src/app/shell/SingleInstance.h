#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QWindow;

namespace orvel {

// One running app per settings file, so two instances never write the same settings over each
// other. The first launch holds a lock beside the settings ("<settings>.lock") and listens on a
// local socket named after the settings file; a later launch on the same settings finds the lock
// taken, asks the first to bring its window forward and ends. Instances on other settings (another
// flavour, another user, a test's own folders) never meet.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,          // this process holds the lock and answers later launches
        alreadyRunning, // another process holds it and was asked to come forward
        notAnswering,   // another process holds it but could not be reached
        unguarded,      // no lock could be made (a read-only folder): runs on without one
    };

    explicit SingleInstance(QString settingsPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the instance holding it to bring its window forward. Call once,
    // before the settings are read.
    Claim claim();
    // Why the last claim was not `first`, for the message the launch prints.
    QString problem() const { return m_problem; }

    // The window later launches bring forward; a request that came before it is applied now.
    void setWindow(QWindow* window);

    // The local socket's name for a settings file: a path in the user's runtime folder.
    static QString serverNameFor(const QString& settingsPath);

private:
    void answer();
    void bringForward();

    QString m_settingsPath;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QPointer<QWindow> m_window;
    bool m_forwardPending = false;
};

} // namespace orvel
