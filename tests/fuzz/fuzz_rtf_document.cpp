// Arbitrary text through the RTF writer: a document whose groups close, with
// no byte outside printable ASCII and line ends, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/rtf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const std::string document =
        RtfDocument({{text.substr(0, cut), 0xFF, 200, text.substr(cut)}, {text, 0, 220, "宋体"}}, text.substr(cut));
    int depth = 0;
    for (std::size_t i = 0; i < document.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(document[i]);
        if (c == '\\') {
            ++i;  // an escaped character or a control word's first letter
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth < 0) {
            __builtin_trap();
        }
        if ((c < 0x20 && c != '\n') || c >= 0x7F) {
            __builtin_trap();
        }
    }
    if (depth != 0) {
        __builtin_trap();
    }
    return 0;
}
