// Escape decoding over arbitrary bytes, and escaping and URL values that decode back.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <string>

#include "service/request_values.h"
#include "service/value_scan.h"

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
    // A URL value holds no byte that would end the request line or change the
    // URL, and decoding its %XX forms gives the text back.
    const std::string url = UrlValue(text);
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto u = static_cast<unsigned char>(url[i]);
        if (u <= 0x20 || u >= 0x7F || std::strchr("\"#&<>\\^`{|}", url[i]) != nullptr) {
            __builtin_trap();
        }
        if (url[i] == '%') {
            if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
                __builtin_trap();
            }
            decoded.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(url[i]);
        }
    }
    if (decoded != text) {
        __builtin_trap();
    }
    return 0;
}
