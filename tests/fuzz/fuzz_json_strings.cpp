// Escape decoding over arbitrary bytes, and escaping that decodes back.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <string>

#include "protocol/value_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DecodeJsonString(text);

    const std::string escaped = EscapeJsonString(text);
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (static_cast<unsigned char>(escaped[i]) < 0x20) {
            __builtin_trap();  // no raw control character in a JSON string
        }
        if (escaped[i] == '\\') {
            ++i;
        } else if (escaped[i] == '"') {
            __builtin_trap();  // no quote that would end the string early
        }
    }
    bool plain = true;  // without control characters the decoding gives the text back
    for (const char c : text) {
        plain = plain && static_cast<unsigned char>(c) >= 0x20;
    }
    if (plain && DecodeJsonString(escaped) != text) {
        __builtin_trap();
    }
    for (const char c : PercentEncode(text)) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%')) {
            __builtin_trap();
        }
    }
    return 0;
}
