#include "platform/identity/SecretStore.h"

#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <cstdio>

namespace orvel::identity {

struct KeychainSecretStore::Impl {
    QString service;
    // What the store holds, as far as this process knows: a value, or nothing (read and absent).
    QHash<QString, std::optional<QByteArray>> known;
};

KeychainSecretStore::KeychainSecretStore(QString service)
    : d(std::make_shared<Impl>()) {
    d->service = std::move(service);
}

KeychainSecretStore::~KeychainSecretStore() = default;

std::optional<QByteArray> KeychainSecretStore::read(const QString& key) {
    if (const auto it = d->known.constFind(key); it != d->known.constEnd())
        return *it;
    // The first read of a key waits for the store's answer (at most a few seconds: a locked store
    // may ask the user to unlock it). Only user input is held back meanwhile.
    auto* job = new QKeychain::ReadPasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    std::optional<QByteArray> value;
    bool answered = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        answered = true;
        if (job->error() == QKeychain::NoError)
            value = job->binaryData();
        else if (job->error() != QKeychain::EntryNotFound)
            std::fprintf(stderr, "orvel: the secret service could not read an entry: %s\n",
                         qPrintable(job->errorString()));
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job->start();
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answered) {
        std::fprintf(stderr, "orvel: the secret service did not answer\n");
        return std::nullopt; // not remembered: the next read asks again
    }
    d->known.insert(key, value);
    return value;
}

void KeychainSecretStore::write(const QString& key, const QByteArray& value, WriteDone done) {
    d->known.insert(key, value);
    auto* job = new QKeychain::WritePasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setBinaryData(value);
    // The store outlives no job of its own: a write still running when it goes tells nobody.
    std::weak_ptr<Impl> impl = d;
    QObject::connect(job, &QKeychain::Job::finished,
                     [impl, key, value, done = std::move(done)](QKeychain::Job* finished) {
                         const bool kept = finished->error() == QKeychain::NoError;
                         if (!kept) {
                             std::fprintf(stderr, "orvel: the secret service could not store an entry: %s\n",
                                          qPrintable(finished->errorString()));
                             // What the service holds is unknown now: the next read asks it again.
                             if (auto self = impl.lock(); self && self->known.value(key) == value)
                                 self->known.remove(key);
                         }
                         if (!impl.expired())
                             done(kept);
                     });
    job->start();
}

void KeychainSecretStore::remove(const QString& key) {
    d->known.insert(key, std::nullopt);
    auto* job = new QKeychain::DeletePasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

} // namespace orvel::identity
