// First: the reactive headers name a local "emit", which Qt defines as a macro.
#include "platform/reactive/AnyPublisher.h"

#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtDebug>

#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvel {
namespace {

// Each tag marks a one-key JSON object as a value that plain JSON cannot express: {"$data":
// "AQI="} is the two bytes 1 and 2, {"$double": "nan"} is a NaN. writeValue() spells the same tags
// out in its own literals, so a change here must be made there too, and files already written
// would no longer read back.
const QString dataTag = QStringLiteral("$data");
const QString doubleTag = QStringLiteral("$double");
const QString mapTag = QStringLiteral("$map");

// A tag counts only as the sole key of an object, so both callers check for a size of one first.
bool isTag(const QString& key) {
    return key == dataTag || key == doubleTag || key == mapTag;
}

// ---- values -------------------------------------------------------------------------------------

// Brings a value to the stored form (qlonglong, double, bool, QString, QByteArray, QVariantList,
// QVariantMap), or an invalid QVariant when it is not a property-list tree.
QVariant normalised(const QVariant& value) {
    // The getters, writeValue() and the comparison in setValue() know only the types returned
    // here. A further stored type needs a case in each of them and in readValue().
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // An unsigned number above the signed maximum is refused, since the cast would turn it
        // negative: 9223372036854775808 would become the lowest qlonglong.
        if (u > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
            return {};
        return static_cast<qlonglong>(u);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    // A string list becomes a general list, the form a JSON array has after reading, so a value
    // compares equal before and after a restart.
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            QVariant n = normalised(element);
            // One unsuitable element refuses the whole list, at any nesting depth, rather than
            // storing a shortened one. Maps below follow the same rule.
            if (!n.isValid())
                return {};
            list.append(std::move(n));
        }
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        // toMap() also turns a hash into a map sorted by key, so the order of the written members
        // does not depend on hashing.
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            QVariant n = normalised(it.value());
            if (!n.isValid())
                return {};
            map.insert(it.key(), std::move(n));
        }
        return map;
    }
    default:
        return {};
    }
}

// The leading number of a text, read leniently ("12abc" is 12,
// "abc" is 0): optional blanks, sign, digits, fraction, exponent.
double leadingNumber(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over here: "+12.5kg"
    // gives 12.5.
    if (begin != end && *begin == '+')
        ++begin;
    double d = 0.0;
    // from_chars reads the longest number at the start and never looks at the process locale.
    const auto result = std::from_chars(begin, end, d);
    // "abc" is a parse error and "1e999" a range error. The words "inf" and "nan" do parse, but as
    // non-finite numbers, so they give 0 as well.
    if (result.ec != std::errc() || !std::isfinite(d))
        return 0.0;
    return d;
}

// Truncation toward zero that is defined for every double (non-finite and out-of-range give 0).
qint64 truncatedInteger(double d) {
    // The upper bound is excluded because 2^63 is one more than the largest qint64, while -2^63 is
    // itself a valid value. Casting a double outside this range is undefined behaviour. Examples:
    // -3.9 gives -3, and 2^63 gives 0.
    if (!std::isfinite(d) || d >= 0x1.0p63 || d < -0x1.0p63)
        return 0;
    return static_cast<qint64>(d);
}

// ---- JSON writing -------------------------------------------------------------------------------

void writeString(const QString& text, QByteArray& out) {
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20 || (u >= 0xD800 && u <= 0xDFFF)) {
                // Control characters and (possibly lone) surrogates as escapes: the file stays
                // valid UTF-8 whatever the text holds.
                char buffer[8];
                // The escape has six characters, so with the closing zero it takes seven of the
                // eight bytes.
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
                out += buffer;
            } else {
                out += QString(c).toUtf8();
            }
        }
    }
    out += '"';
}

void writeValue(const QVariant& value, QByteArray& out, int depth);

void writeIndent(QByteArray& out, int depth) {
    out += '\n';
    out.append(depth * 2, ' ');
}

// Appends the JSON text of a normalised value, calling itself for children. The depth is the
// nesting level of the value itself: children start on lines indented for depth + 1 and the
// closing bracket returns to depth, at two spaces a level.
void writeValue(const QVariant& value, QByteArray& out, int depth) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no literal for infinities or NaN, so those take the tagged form that
        // readTagged() turns back into a double.
        if (std::isfinite(d)) {
            // Always with "." or an exponent, so it reads back as a double.
            out += shortestDecimalText(d).toLatin1();
        } else {
            out += "{\"$double\": ";
            writeString(std::isnan(d) ? QStringLiteral("nan")
                        : d > 0       ? QStringLiteral("inf")
                                      : QStringLiteral("-inf"),
                        out);
            out += '}';
        }
        break;
    }
    case QMetaType::QString:
        writeString(value.toString(), out);
        break;
    case QMetaType::QByteArray:
        // Base64 text has no quotes, backslashes or control characters, so it needs no pass
        // through writeString().
        out += "{\"$data\": \"" + value.toByteArray().toBase64() + "\"}";
        break;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out += '[';
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            writeIndent(out, depth + 1);
            writeValue(list[i], out, depth + 1);
        }
        // An empty list stays "[]" on one line; the same test keeps an empty map as "{}".
        if (!list.isEmpty())
            writeIndent(out, depth);
        out += ']';
        break;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        // For example, a user's map {"$data": 5} is written as {"$map": {"$data": 5}}. A map with
        // two or more keys needs no wrapper, whatever its keys are, because readValue() looks for
        // tags only in objects with a single member.
        if (map.size() == 1 && isTag(map.firstKey())) {
            // A map of the user's that looks like a tagged value is wrapped, so it reads back as a map.
            out += "{\"$map\": {";
            writeIndent(out, depth + 1);
            writeString(map.firstKey(), out);
            out += ": ";
            writeValue(map.first(), out, depth + 1);
            writeIndent(out, depth);
            out += "}}";
            break;
        }
        out += '{';
        bool first = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeIndent(out, depth + 1);
            writeString(it.key(), out);
            out += ": ";
            writeValue(it.value(), out, depth + 1);
        }
        if (!map.isEmpty())
            writeIndent(out, depth);
        out += '}';
        break;
    }
    default:
        // normalised() lets nothing else in.
        out += "null";
    }
}

// ---- JSON reading -------------------------------------------------------------------------------

QString qString(std::string_view s) {
    // The copy is needed: the view points into memory of the parser, which is gone once load()
    // returns.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Converts a parsed element; a null or a malformed tagged value gives an invalid QVariant, which
// the caller skips.
QVariant readTagged(const QString& tag, simdjson::dom::element value) {
    // The payload of both tags handled here is a string; a number, list or object in its place
    // makes the value invalid.
    std::string_view text;
    if (value.get(text))
        return {};
    if (tag == dataTag) {
        // Decoding stops at the first wrong character and yields an invalid value, so damaged data
        // is dropped whole instead of being read as different bytes.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    // Only the "$double" tag gets this far, since readValue() handles "$map" itself. Any text but
    // these three is malformed.
    if (text == "inf")
        return std::numeric_limits<double>::infinity();
    if (text == "-inf")
        return -std::numeric_limits<double>::infinity();
    if (text == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    return {};
}

// Declared ahead because readMap() and readValue() call each other.
QVariant readValue(simdjson::dom::element element);

QVariantMap readMap(simdjson::dom::object object) {
    QVariantMap map;
    for (simdjson::dom::key_value_pair field : object) {
        QVariant v = readValue(field.value);
        // A null or malformed member is left out, so its key later reads as missing. When a key
        // occurs twice, the later valid value replaces the earlier one.
        if (v.isValid())
            map.insert(qString(field.key), std::move(v));
    }
    return map;
}

QVariant readValue(simdjson::dom::element element) {
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    std::string_view text;
    simdjson::dom::array array;
    simdjson::dom::object object;
    // get() returns an error code, so "not" means the element has the type asked for. The order of
    // the number tests matters: simdjson also hands out integers as doubles, and small positive
    // ones as unsigned. Testing double first would turn a stored 5 into 5.0 and lose its integer
    // type.
    if (!element.get(b))
        return b;
    if (!element.get(i))
        return qlonglong(i);
    if (!element.get(u))
        return double(u); // beyond the signed range: the nearest double rather than a wrapped value
    if (!element.get(d))
        return d;
    if (!element.get(text))
        return qString(text);
    if (!element.get(array)) {
        QVariantList list;
        for (simdjson::dom::element child : array) {
            QVariant v = readValue(child);
            if (v.isValid())
                list.append(std::move(v));
        }
        return list;
    }
    if (!element.get(object)) {
        // Tags are looked for before the object is read as an ordinary map; a single member with
        // any other key falls through to readMap().
        if (object.size() == 1) {
            const simdjson::dom::key_value_pair field = *object.begin();
            const QString key = qString(field.key);
            if (key == mapTag) {
                simdjson::dom::object wrapped;
                // The wrapped object goes straight to readMap(), not to readValue(), which would
                // take its single key for a tag again. A payload that is no object gives an
                // invalid value.
                return field.value.get(wrapped) ? QVariant() : QVariant(readMap(wrapped));
            }
            if (isTag(key))
                return readTagged(key, field.value);
        }
        return readMap(object);
    }
    return {}; // null
}

// ---- shared instance ----------------------------------------------------------------------------

UserDefaults* g_installed = nullptr;

// ---- the file at rest ---------------------------------------------------------------------------

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// On a folder the execute bit is the right to enter it; without it the owner could not open the
// file inside.
constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Counts the copy just made, so a fourth one pushes out the oldest.
constexpr int keptCorruptCopies = 3;

// Creates the file's folder, or narrows an existing one, to its owner alone.
bool prepareFolder(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath() also succeeds when the folder is already there. Only the last folder of the path is
    // narrowed, not the parents that may be created on the way.
    return QDir().mkpath(folder) && QFile::setPermissions(folder, ownerOnlyFolder);
}

// Files whose every write failed, warned about already in this run.
QSet<QString>& filesWarnedUnwritable() {
    // One set for the whole process, so two stores on the same path log a single warning between
    // them. Paths are not taken out again, even after a later write succeeds.
    static QSet<QString> files;
    return files;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath)) {
    static const SystemClock systemClock;
    load(systemClock);
}

// The clock is used only while loading, to name a kept copy, so it need not outlive the
// constructor.
UserDefaults::UserDefaults(QString filePath, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_path(std::move(filePath)) {
    load(clock);
}

// The installed pointer does not own its object. Clearing it here makes sharedInstance() fall back
// to its own store instead of returning a destroyed one.
UserDefaults::~UserDefaults() {
    if (g_installed == this)
        g_installed = nullptr;
}

// The flavour becomes the start of the file name: "beta" gives orvel/beta.defaults.json below the
// user's configuration folder.
QString UserDefaults::pathForFlavour(const QString& flavour) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvel/") + flavour + QStringLiteral(".defaults.json");
}

UserDefaults& UserDefaults::sharedInstance() {
    // An installed store takes precedence on each call, but a reference handed out earlier keeps
    // pointing at the store it was taken from.
    if (g_installed)
        return *g_installed;
    // Declared before the store below, so it is destroyed after it and the temporary folder
    // outlasts the store that writes there.
    static const std::unique_ptr<QTemporaryDir> testFolder =
        qEnvironmentVariableIsSet("ORVEL_TEST_MODE") ? std::make_unique<QTemporaryDir>() : nullptr;
    // Built on the first call that finds nothing installed, and its path is then fixed. The
    // application name and ORVEL_TEST_MODE must therefore be set before that call.
    static UserDefaults lazy(testFolder ? testFolder->filePath(QStringLiteral("defaults.json"))
                                        : pathForFlavour(QCoreApplication::applicationName()));
    return lazy;
}

// Hands back the previous pointer so the caller can restore it later; null returns to the fallback
// store. Ownership stays with the caller.
UserDefaults* UserDefaults::setSharedInstance(UserDefaults* defaults) {
    return std::exchange(g_installed, defaults);
}

// Fills m_values from the file. A file that does not exist is the normal first start: the store is
// empty and no error is set. In the failure cases the store also starts empty, but m_loadError
// says why and the old content is kept aside.
void UserDefaults::load(const Clock& clock) {
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Set before keepCorruptCopy(), whose warning quotes it.
        m_loadError = QStringLiteral("cannot open %1: %2").arg(m_path, file.errorString());
        keepCorruptCopy(clock);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // simdjson reads in blocks that can run past the end of the text, so it needs a buffer with
    // spare bytes behind the content.
    const simdjson::padded_string padded(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const auto error = parser.parse(padded).get(root);
    if (!error && root.type() == simdjson::dom::element_type::OBJECT) {
        // The root goes through readValue() rather than readMap() because save() writes it like
        // any other map: a store whose only key is "$data" is wrapped in "$map" on disk and must
        // be unwrapped here.
        m_values = readValue(root).toMap();
        return;
    }
    m_loadError = error ? QStringLiteral("%1 is not valid JSON (%2)")
                              .arg(m_path, QString::fromUtf8(simdjson::error_message(error)))
                        : QStringLiteral("%1 does not hold an object").arg(m_path);
    keepCorruptCopy(clock);
}

// Keeps what was there for a person to look at (the next write replaces the file): a copy named by
// the UTC time, so that the copies sort oldest first, of which the newest few are kept. Where no
// copy can be made (a full disk, a file left unreadable to us by another user) the file itself
// moves aside under that name, since the next write would otherwise replace it unseen.
void UserDefaults::keepCorruptCopy(const Clock& clock) {
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + QStringLiteral(".corrupt-");
    QString aside = m_path + QStringLiteral(".corrupt-") +
                    clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // A second corruption within the same second keeps its own copy too.
    const QString base = aside;
    // The first copy has the plain time stamp, the next ones in that second end in "-2", "-3" and
    // so on. The loop ends at a free name, which the copy and the rename below both need, as
    // neither replaces an existing file.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);

    const bool folder = prepareFolder(m_path);
    // Narrowing the permissions is part of a successful copy. If that step fails, the copy is
    // removed again and the original is moved instead.
    const bool copied = folder && QFile::copy(m_path, aside) && QFile::setPermissions(aside, ownerOnlyFile);
    bool moved = false;
    if (folder && !copied) {
        QFile::remove(aside); // what a failed copy left, if anything: the name was free before
        moved = QFile::rename(m_path, aside);
    }
    qWarning().noquote() << "UserDefaults:" << m_loadError << "- starting empty;"
                         << (copied  ? QStringLiteral("the file was copied to %1").arg(aside)
                             : moved ? QStringLiteral("the file was moved to %1").arg(aside)
                                     : QStringLiteral("could not keep it as %1").arg(aside));

    // Listed after the new copy is in place, so that it is counted. The names are sorted, which
    // puts the oldest first for removal.
    QStringList copies = info.absoluteDir().entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    while (copies.size() > keptCorruptCopies)
        QFile::remove(info.absoluteDir().filePath(copies.takeFirst()));
}

// Writes the complete store on each change, not just the changed key. setValue() and
// removeObject() must therefore update m_values before calling it.
void UserDefaults::save() {
    QByteArray out;
    writeValue(m_values, out, 0);
    out += '\n';

    prepareFolder(m_path);
    // On any failure the previous file stays as it was, and the value stays in memory.
    const QString error = replaceFileAtomically(m_path, out, ownerOnlyFile);
    if (!error.isEmpty()) {
        // Read before m_writeError is overwritten: the signal marks the step from working to
        // failing, not each failure.
        const bool wasWritable = m_writeError.isEmpty();
        m_writeError = error;
        // Every write would fail the same way; once is enough for the log.
        if (!filesWarnedUnwritable().contains(m_path)) {
            filesWarnedUnwritable().insert(m_path);
            qWarning().noquote() << "UserDefaults:" << m_writeError;
        }
        if (wasWritable)
            Q_EMIT writeFailed(m_writeError);
        return;
    }
    // Clearing the error arms the signal again. With writes that fail, fail, succeed and fail,
    // writeFailed is emitted for the first and the fourth, while the log gets at most one line.
    m_writeError.clear();
}

// A missing key gives an invalid QVariant, which the typed getters below turn into false, 0 or an
// empty optional.
QVariant UserDefaults::object(const QString& key) const {
    return m_values.value(key);
}

bool UserDefaults::boolValue(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    case QMetaType::Double:
        return v.toDouble() != 0.0;
    case QMetaType::QString: {
        // Blanks around the text and its case do not matter, so " YES " is true. Other texts count
        // by their leading number cut to an integer: "12abc" is true, while "no" and "0.5" both
        // come to 0 and are false.
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return truncatedInteger(leadingNumber(text)) != 0;
    }
    default:
        return false;
    }
}

// Fractions are cut toward zero, so 3.9 gives 3 and "-3.9" gives -3. Lists, maps, byte arrays and
// missing keys give 0, so a caller that must tell a stored 0 from no value has to ask object().
qint64 UserDefaults::integer(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return truncatedInteger(v.toDouble());
    case QMetaType::QString:
        return truncatedInteger(leadingNumber(v.toString()));
    default:
        return 0;
    }
}

// A stored infinity or NaN is returned as it is, whereas a string such as "inf" gives 0 because
// leadingNumber() lets only finite numbers through.
double UserDefaults::doubleValue(const QString& key) const {
    const QVariant v = object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return static_cast<double>(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return leadingNumber(v.toString());
    default:
        return 0.0;
    }
}

// Scalars are converted to text, a boolean to "1" or "0". Byte arrays, lists and maps have no text
// form here and give an empty optional, as does a missing key.
std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double)
        return shortestDecimalText(v.toDouble());
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& element : v.toList()) {
        // All or nothing: a single element of another type refuses the list, and numbers are not
        // converted as string() would do. An empty list is a valid, empty result.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

// No conversion takes place in this getter or the two after it; another type counts as missing.
// The result is a copy, so changing it affects the store only once it is passed to setValue().
std::optional<QVariantList> UserDefaults::array(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

// True means the value was accepted, not that it reached the disk; a failed write is reported
// through writeFailed. An invalid QVariant asks for removal and gives true even when the key was
// not there.
bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        removeObject(key);
        return true;
    }
    QVariant stored = normalised(value);
    if (!stored.isValid()) {
        qWarning().noquote() << "UserDefaults: refusing a value of type" << value.typeName() << "for key"
                             << key << "(not a property-list value)";
        return false;
    }
    const auto it = m_values.constFind(key);
    // NaN never equals itself; compare texts of doubles so a repeated NaN is no change.
    const bool same = it != m_values.constEnd() && it->typeId() == stored.typeId() &&
                      (stored.typeId() == QMetaType::Double
                           ? shortestDecimalText(it->toDouble()) == shortestDecimalText(stored.toDouble())
                           : *it == stored);
    // The value is stored and saved even when it is unchanged, so setting it again retries a write
    // that failed before. Only the notification depends on a real change.
    m_values.insert(key, stored);
    save();
    if (!same)
        notify(key, stored);
    return true;
}

void UserDefaults::removeObject(const QString& key) {
    // Removing a key that is not there neither writes the file nor notifies observers.
    if (!m_values.remove(key))
        return;
    save();
    notify(key, QVariant());
}

// Registers a callback for changes of one key; the current value is not sent. The store owns the
// observer and the returned handle refers to it only weakly, so the handle can outlive the store
// and then does nothing.
rx::AnyCancellable UserDefaults::observe(const QString& key, std::function<void(const QVariant&)> onChange) {
    auto observer = std::make_shared<Observer>(Observer{key, std::move(onChange)});
    m_observers.push_back(observer);
    std::weak_ptr<Observer> weak = observer;
    QPointer<UserDefaults> self(this);
    return rx::AnyCancellable([self, weak] {
        auto o = weak.lock();
        if (!o)
            return;
        // Cleared before the erase because a notify() in progress works on its own copy of the
        // list and skips an observer only by this flag.
        o->active = false;
        if (self)
            std::erase(self->m_observers, o);
    });
}

// Each subscription gets the current value first, an invalid QVariant if the key is missing, and
// then the changes. If the store is already gone at that point, nothing is sent.
rx::AnyPublisher<QVariant, rx::Never> UserDefaults::publisher(const QString& key) {
    QPointer<UserDefaults> self(this);
    return rx::AnyPublisher<QVariant, rx::Never>::create(
        [self, key](rx::Subscriber<QVariant, rx::Never> subscriber) {
            if (!self)
                return rx::AnyCancellable();
            // Observing starts before the first value is sent, so a change that the subscriber
            // makes while handling that value still reaches it.
            rx::AnyCancellable observation =
                self->observe(key, [subscriber](const QVariant& value) { subscriber.send(value); });
            subscriber.send(self->object(key));
            return observation;
        });
}

// Calls the observers of the key directly, after the store has been updated and saved, so object()
// already gives the new value inside a callback. An observer added during the run first hears of
// the next change. The copied shared pointers also keep an observer alive when it cancels itself
// in its own callback.
void UserDefaults::notify(const QString& key, const QVariant& value) {
    // A copy: observers may add or cancel observers while they run. A cancelled one is skipped.
    const auto observers = m_observers;
    for (const auto& observer : observers) {
        if (observer->active && observer->key == key)
            observer->onChange(value);
    }
}

} // namespace orvel

#include "moc_UserDefaults.cpp"
