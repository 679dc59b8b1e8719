// libFuzzer target of the Orka export readers: any bytes as a .tra file, through the row
// reader, the row drops and every text rule (fuzz/orka_properties.h).
#include <cstddef>
#include <cstdint>

#include "orka_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!orka_properties::hold(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))))
        __builtin_trap();
    return 0;
}
