#pragma once

#include "platform/identity/SecretStore.h"

#include <QMap>

namespace orvel::test {

// A secret store in memory that can be told to refuse writes.
class FakeSecretStore final : public identity::SecretStore {
public:
    std::optional<QByteArray> read(const QString& key) override {
        ++reads;
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    bool write(const QString& key, const QByteArray& value) override {
        if (refuseWrites)
            return false;
        values.insert(key, value);
        return true;
    }
    void remove(const QString& key) override { values.remove(key); }
    QString kind() const override { return QStringLiteral("fake"); }

    QMap<QString, QByteArray> values;
    bool refuseWrites = false;
    int reads = 0;
};

} // namespace orvel::test
