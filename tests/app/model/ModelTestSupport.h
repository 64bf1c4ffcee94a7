#pragma once

#include "app/common/DebugLog.h"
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

// Every model test runs in Europe/Berlin with a German process locale (when the build tree has it
// compiled, see CMakeLists.txt) and a German default QLocale. Set here as well as in the ctest
// environment, because the shared test environment's TZ=UTC and LC_ALL=C.UTF-8 come first there.
// Texts come from the app's bundled (English) string table, as they do in the app.
class GermanLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        qputenv("LC_ALL", "de_DE.UTF-8");
        std::setlocale(LC_ALL, "de_DE.UTF-8"); // stays "C" when the locale is not available
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
};

} // namespace orvel::test
