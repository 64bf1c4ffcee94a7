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
    : d(std::make_unique<Impl>()) {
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

bool KeychainSecretStore::write(const QString& key, const QByteArray& value) {
    d->known.insert(key, value);
    auto* job = new QKeychain::WritePasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setBinaryData(value);
    QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job* finished) {
        if (finished->error() != QKeychain::NoError)
            std::fprintf(stderr, "orvel: the secret service could not store an entry: %s\n",
                         qPrintable(finished->errorString()));
    });
    job->start();
    return true;
}

void KeychainSecretStore::remove(const QString& key) {
    d->known.insert(key, std::nullopt);
    auto* job = new QKeychain::DeletePasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

} // namespace orvel::identity
