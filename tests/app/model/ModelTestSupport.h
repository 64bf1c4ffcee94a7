#pragma once

#include "app/model/ModelSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>

namespace orvel::test {

inline QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/model/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

inline QJsonDocument fixtureJson(const QString& name) {
    return QJsonDocument::fromJson(fixture(name));
}

// Collects the model's debug lines while it lives.
class LogCapture {
public:
    LogCapture() {
        s_lines = &m_lines;
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (s_lines && context.category &&
                    QLatin1String(context.category) == QLatin1String("orvel.model"))
                    s_lines->append(text);
            });
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    inline static QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// English texts for the keys the readers look up, as the app's string table will hold them.
inline void installEnglishStrings() {
    setLocalizedStringTable([](const QString& key) -> std::optional<QString> {
        static const QHash<QString, QString> texts{
            {QStringLiteral("accessibility_train_station"), QStringLiteral("train station")},
            {QStringLiteral("accessibility_bus_stop"), QStringLiteral("bus stop")},
            {QStringLiteral("accessibility_ferry_stop"), QStringLiteral("ferry STOP")},
            {QStringLiteral("accessibility_off_street"), QStringLiteral("off-street parking")},
            {QStringLiteral("accessibility_on_street"), QStringLiteral("on-street parking")},
            {QStringLiteral("unit_km"), QStringLiteral("km")},
            {QStringLiteral("unit_m"), QStringLiteral("m")},
            {QStringLiteral("unit_min_text"), QStringLiteral("min")},
            {QStringLiteral("unit_hour_text"), QStringLiteral("h")},
            {QStringLiteral("unit_day_text"), QStringLiteral("d")},
            {QStringLiteral("buses"), QStringLiteral("%d buses")},
        };
        auto found = texts.find(key);
        return found == texts.end() ? std::nullopt : std::optional<QString>(*found);
    });
}

// Every model test runs in Europe/Berlin with a German process locale (when the build tree has it
// compiled, see CMakeLists.txt) and a German default QLocale. Set here as well as in the ctest
// environment, because the shared test environment's TZ=UTC and LC_ALL=C.UTF-8 come first there.
class GermanLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        qputenv("LC_ALL", "de_DE.UTF-8");
        std::setlocale(LC_ALL, "de_DE.UTF-8"); // stays "C" when the locale is not available
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        installEnglishStrings();
    }
};

} // namespace orvel::test
