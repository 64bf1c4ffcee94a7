#include "platform/identity/SecretStore.h"

#include <QHash>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <vector>

namespace orvel::identity {

namespace {
// A locked store may ask the user to unlock it: its answer may take a few seconds, not longer.
constexpr int kReadAnswerMs = 10000;
} // namespace

struct KeychainSecretStore::Impl {
    QString service;
    // What the store holds, as far as this process knows: a value, or nothing (read and absent).
    QHash<QString, std::optional<QByteArray>> known;
    // The reads of each key asked for and not answered yet.
    QHash<QString, std::vector<ReadDone>> waiting;

    // Tells the key's waiting reads the answer: what this process knows of the key by now (a write
    // made meanwhile), else `value`.
    void answer(const QString& key, const std::optional<QByteArray>& value) {
        const auto kept = known.constFind(key);
        const std::optional<QByteArray> current = kept != known.constEnd() ? *kept : value;
        for (const ReadDone& done : waiting.take(key))
            done(current);
    }
};

KeychainSecretStore::KeychainSecretStore(QString service)
    : d(std::make_shared<Impl>()) {
    d->service = std::move(service);
}

KeychainSecretStore::~KeychainSecretStore() = default;

void KeychainSecretStore::read(const QString& key, ReadDone done) {
    if (const auto it = d->known.constFind(key); it != d->known.constEnd()) {
        done(*it);
        return;
    }
    auto& waiting = d->waiting[key];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1)
        return; // the service's answer to the first read answers this one too
    auto* job = new QKeychain::ReadPasswordJob(d->service);
    job->setAutoDelete(true);
    job->setKey(key);
    // The store outlives no job of its own: an answer that comes after it is gone tells nobody.
    std::weak_ptr<Impl> impl = d;
    QObject::connect(job, &QKeychain::Job::finished, [impl, key](QKeychain::Job* finished) {
        auto self = impl.lock();
        if (!self)
            return;
        const auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        std::optional<QByteArray> value;
        if (reader->error() == QKeychain::NoError)
            value = reader->binaryData();
        else if (reader->error() != QKeychain::EntryNotFound) {
            qWarning("the secret service could not read an entry: %s", qPrintable(reader->errorString()));
            self->answer(key, std::nullopt); // not remembered: the next read asks again
            return;
        }
        if (!self->known.contains(key))
            self->known.insert(key, value);
        self->answer(key, value);
    });
    // Ends with the job: a job that answered in time leaves nothing to time out.
    QTimer::singleShot(kReadAnswerMs, job, [impl, key] {
        auto self = impl.lock();
        if (!self || !self->waiting.contains(key))
            return;
        qWarning("the secret service did not answer");
        self->answer(key, std::nullopt);
    });
    job->start();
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
                             qWarning("the secret service could not store an entry: %s",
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
