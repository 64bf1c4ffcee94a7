// libFuzzer entry for one model reader, chosen at build time by ORVEL_FUZZ_READER (its name).
#include "ModelReaders.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orvel::fuzz::Reader* reader = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("orvel.model.debug=false"));
        for (const auto& r : orvel::fuzz::modelReaders()) {
            if (std::strcmp(r.name, ORVEL_FUZZ_READER) == 0)
                return &r;
        }
        return static_cast<const orvel::fuzz::Reader*>(nullptr);
    }();
    if (reader)
        reader->read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
