// Arbitrary bytes as the program's text (GB18030): the walker and the
// conversions agree on every character, decoded text survives every
// conversion, cuts and marker matches fall between characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/local_text.h"
#include "text/gb18030.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Matches of an ASCII marker where characters begin; UTF-8 needs no such care.
std::size_t Matches(const std::string& text, const std::string& marker) {
    std::size_t count = 0;
    for (std::size_t at = FindInLocalText(text, marker); at != std::string::npos;
         at = FindInLocalText(text, marker, at + marker.size())) {
        ++count;
    }
    return count;
}

std::size_t Occurrences(const std::string& text, const std::string& marker) {
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) {
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string boundaries(size + 1, '\0');
    for (std::size_t at = 0; at < size;) {
        boundaries[at] = 1;
        const std::size_t length = Gb18030CharLength(text, at);
        Check(length == 1 || length == 2 || length == 4);
        at += length;
        Check(at <= size);
    }
    boundaries[size] = 1;

    // A text cut to a number of characters ends where a character ends.
    const std::size_t chars = size > 0 ? data[0] % (size + 2) : 0;
    Check(boundaries[LocalTextPrefix(text, chars).size()]);

    const std::string utf8 = Gb18030ToUtf8(text);
    Check(Gb18030ToUtf8(Utf8ToGb18030(utf8)) == utf8);
    Check(Gb18030ToUtf8(Utf16ToGb18030(Gb18030ToUtf16(text))) == utf8);
    Check(Gb18030ToUtf8(WideToGb18030(Gb18030ToWide(text))) == utf8);

    for (const char* marker : {"[SELF]", "||||", "<br/>", "0"}) {
        const std::size_t at = FindInLocalText(text, marker);
        Check(at == std::string::npos || boundaries[at]);
        Check(Matches(text, marker) == Occurrences(utf8, marker));
    }
    return 0;
}
