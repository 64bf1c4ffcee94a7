// libFuzzer entry for the settings file: each input is the file as the app finds it at start.
// Reading must never crash; a file it cannot use is reported and set aside.
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // A warning for every unreadable file would drown the fuzzer's own output.
    static const auto quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    (void)quiet;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        orvel::UserDefaults defaults(path);
        (void)defaults.loadError();
    }
    // The copies set aside for unreadable files would pile up over a run.
    QDir folder(dir.path());
    for (const QString& entry : folder.entryList(QDir::Files))
        folder.remove(entry);
    return 0;
}
