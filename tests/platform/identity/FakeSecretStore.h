#pragma once

#include "platform/identity/SecretStore.h"

#include <QMap>

#include <utility>
#include <vector>

namespace orvel::test {

// A secret store in memory that can be told to refuse writes, and to hold the answers to writes
// and reads back until `answerWrites` and `answerReads` (as the secret service answers later).
class FakeSecretStore final : public identity::SecretStore {
public:
    void read(const QString& key, ReadDone done) override {
        ++reads;
        if (answerReadsLater) {
            heldReads.emplace_back(key, std::move(done));
            return;
        }
        done(valueOf(key));
    }
    void write(const QString& key, const QByteArray& value, WriteDone done) override {
        if (answerLater) {
            held.emplace_back(std::move(done), refuseWrites);
            if (!refuseWrites)
                values.insert(key, value);
            return;
        }
        if (!refuseWrites)
            values.insert(key, value);
        done(!refuseWrites);
    }
    void remove(const QString& key) override { values.remove(key); }
    QString kind() const override { return QStringLiteral("fake"); }

    std::optional<QByteArray> valueOf(const QString& key) const {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }

    // Tells every held read what is kept now, in order.
    void answerReads() {
        for (auto& [key, done] : std::exchange(heldReads, {}))
            done(valueOf(key));
    }

    // Tells every held write its result, in order.
    void answerWrites() {
        for (auto& [done, refused] : std::exchange(held, {}))
            done(!refused);
    }

    QMap<QString, QByteArray> values;
    bool refuseWrites = false;
    bool answerLater = false;
    std::vector<std::pair<WriteDone, bool>> held;
    bool answerReadsLater = false;
    std::vector<std::pair<QString, ReadDone>> heldReads;
    int reads = 0;
};

} // namespace orvel::test
