// Arbitrary sync answers through the Val rule.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/value_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> values = SyncKeyValues(answer);
    if (values.size() > 3) {
        __builtin_trap();
    }
    for (const std::string& value : values) {
        if (value.find('\n') != std::string::npos || value.size() > answer.size()) {
            __builtin_trap();  // a value never runs past its line
        }
    }
    return 0;
}
