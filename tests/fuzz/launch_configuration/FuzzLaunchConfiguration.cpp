// libFuzzer entry for the launch configuration reader: each input is an answer of the backend's
// configuration address. Reading must never crash, whatever it returns.
#include "app/backend/LaunchConfiguration.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = orvel::decodeLaunchConfiguration(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (decoded.ok())
        (void)decoded.value().description();
    return 0;
}
