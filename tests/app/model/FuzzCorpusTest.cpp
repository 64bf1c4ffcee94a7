// Every input kept from fuzzing (and every model fixture) goes through every reader: none may
// crash, whatever it returns.
#include "ModelTestSupport.h"

#include "fuzz/model/ModelReaders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

TEST(FuzzCorpus, EveryInputThroughEveryReader) {
    QStringList inputs;
    for (const char* folder : {"/tests/fixtures/fuzz-corpus", "/tests/fixtures/model"}) {
        QDirIterator it(QStringLiteral(ORVEL_SOURCE_DIR) + QLatin1String(folder), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            inputs << it.next();
    }
    ASSERT_FALSE(inputs.isEmpty());
    orvel::ScopedPrintCapture quiet;
    for (const QString& path : inputs) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray body = file.readAll();
        for (const auto& reader : orvel::fuzz::modelReaders()) {
            SCOPED_TRACE(path.toStdString() + " " + reader.name);
            reader.read(body);
        }
    }
}

// Each reader starts fuzzing from real answers of its own kind: the inputs in its folder of the
// corpus, or the model fixture named after it.
TEST(FuzzCorpus, EveryReaderHasSeeds) {
    const QString top = QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures");
    for (const auto& reader : orvel::fuzz::modelReaders()) {
        const QString name = QString::fromLatin1(reader.name);
        const QString fixture =
            top + QStringLiteral("/model/") + QString(name).replace(u'_', u'-') + QStringLiteral(".json");
        const QStringList seeds =
            QDir(top + QStringLiteral("/fuzz-corpus/") + name).entryList(QDir::Files | QDir::NoDotAndDotDot);
        EXPECT_TRUE(QFileInfo::exists(fixture) || !seeds.isEmpty()) << reader.name << " has no seed";
    }
}

} // namespace
