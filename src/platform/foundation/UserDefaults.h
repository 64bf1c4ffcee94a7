#pragma once

#include "platform/reactive/AnyCancellable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Clock;

namespace rx {
template <class T, class E>
class AnyPublisher;
struct Never;
} // namespace rx

// Small persistent settings: one file per flavour holding a tree of
// property-list values (bool, 64-bit integer, double, string, data, lists and string-keyed maps).
//
// - Reading a missing key gives the type's default: false, 0, 0.0, or no value.
// - Every write goes to disk at once and atomically (temporary file, flush, rename), so a crash
//   leaves the old or the new file, never a broken one.
// - The file is owner-only (0600) and so is its folder (0700), tightened on every write when an
//   earlier version left them wider: they hold the user's own data.
// - A corrupt or unreadable file is reported (loadError()), copied aside to
//   "<file>.corrupt-<UTC time>" (e.g. "<file>.corrupt-20261212T153000Z", owner-only), or moved
//   there when no copy can be made, and treated as empty; the three newest copies are kept. The
//   process never crashes on it.
// - A write checks every step (write, flush, sync, rename); on any failure (a full disk, a
//   read-only folder) the previous file stays byte for byte and writeFailed() is emitted. A file
//   that cannot be written is warned about in the log once per run, however often it is written.
// - Integers and doubles stay apart across a restart (3 and 3.0 read back as written).
//
// The file is JSON: integers without a fraction, doubles always with "." or an exponent, data as
// {"$data": base64}, non-finite doubles as {"$double": "inf"|"-inf"|"nan"}, and a one-entry map
// whose key is one of these tags wrapped as {"$map": {...}}.
//
// Main thread only, like every store that uses it. Observers run synchronously after the value is
// stored, in the order they were added; they may read and write defaults themselves.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // `filePath` is the settings file; its folder is created on the first write.
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);
    // The same, with the clock that time-stamps a corrupt file's copy.
    UserDefaults(QString filePath, const Clock& clock, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The file of a flavour ("orvel", "zelvi", "pell") in the user's configuration folder.
    static QString pathForFlavour(const QString& flavour);

    // The shared instance: the one installed by the composition root, or else one created lazily
    // for the application name (under ORVEL_TEST_MODE, in a private temporary folder).
    static UserDefaults& sharedInstance();
    // Installs `defaults` (not owned; nullptr goes back to the lazily created one) and returns
    // the previous installed instance.
    static UserDefaults* setSharedInstance(UserDefaults* defaults);
    static UserDefaults* setSharedInstanceForTesting(UserDefaults* defaults) {
        return setSharedInstance(defaults);
    }

    QString filePath() const { return m_path; }
    // Why the file could not be read when it was opened (empty when it was fine or missing).
    QString loadError() const { return m_loadError; }
    // Why the latest write failed (empty after a successful one). The value stays in memory.
    QString writeError() const { return m_writeError; }

    // The stored value, or an invalid QVariant. Integers read as qlonglong, lists as QVariantList,
    // maps as QVariantMap, data as QByteArray.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    // Typed reads with lenient conversions: numbers and numeric or "YES"/"true" texts convert;
    // anything else (and a missing key) gives false / 0 / 0.0.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    // A text (numbers give their text), or nothing.
    std::optional<QString> string(const QString& key) const;
    // A list whose every element is a text, or nothing.
    std::optional<QStringList> stringArray(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    // Stores `value` (an invalid QVariant removes the key). A value that is not a property-list
    // tree (a QObject, a QDateTime, ...) is refused with a warning and false; nothing changes.
    bool setValue(const QString& key, const QVariant& value);
    void removeObject(const QString& key);

    // Calls `onChange` with the new value (invalid when removed) each time the key's value changes.
    rx::AnyCancellable observe(const QString& key, std::function<void(const QVariant&)> onChange);
    // The key's value at subscription, then every new value, as key-value observation with the
    // initial and new options. Include "platform/reactive/AnyPublisher.h" to use it.
    rx::AnyPublisher<QVariant, rx::Never> publisher(const QString& key);

Q_SIGNALS:
    // A write failed after the previous one had succeeded (or was the first); `reason` is writeError().
    void writeFailed(const QString& reason);

private:
    struct Observer {
        QString key;
        std::function<void(const QVariant&)> onChange;
        bool active = true;
    };

    void load(const Clock& clock);
    void keepCorruptCopy(const Clock& clock);
    void save();
    void notify(const QString& key, const QVariant& value);

    QString m_path;
    QString m_loadError;
    QString m_writeError;
    QVariantMap m_values;
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace orvel
