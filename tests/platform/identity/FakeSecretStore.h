#pragma once

#include "platform/identity/SecretStore.h"

#include <QMap>

#include <utility>
#include <vector>

namespace orvel::test {

// A secret store in memory that can be told to refuse writes, and to hold their answers back
// until `answerWrites` (as the secret service answers later).
class FakeSecretStore final : public identity::SecretStore {
public:
    std::optional<QByteArray> read(const QString& key) override {
        ++reads;
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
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

    // Tells every held write its result, in order.
    void answerWrites() {
        for (auto& [done, refused] : std::exchange(held, {}))
            done(!refused);
    }

    QMap<QString, QByteArray> values;
    bool refuseWrites = false;
    bool answerLater = false;
    std::vector<std::pair<WriteDone, bool>> held;
    int reads = 0;
};

} // namespace orvel::test
