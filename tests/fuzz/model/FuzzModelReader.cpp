// libFuzzer entry for one model reader, chosen at build time by ORVEL_FUZZ_READER (its name).
#include "ModelReaders.h"

#include "app/common/DebugLog.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orvel::fuzz::Reader* reader = [] {
        for (const auto& r : orvel::fuzz::modelReaders()) {
            if (std::strcmp(r.name, ORVEL_FUZZ_READER) == 0)
                return &r;
        }
        return static_cast<const orvel::fuzz::Reader*>(nullptr);
    }();
    // The readers' debug lines for malformed input would drown the fuzzer's own output; a capture
    // per input keeps them out and frees them again.
    const orvel::ScopedPrintCapture quiet;
    if (reader)
        reader->read(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
