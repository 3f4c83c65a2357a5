// Native build: the local code page is GBK (CP936), as on the systems the
// program serves; iconv stands in for the Win32 conversion calls.
#include "platform/text_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Converts `text` (up to its first zero) from one code to another. Sequences
// the source cannot decode or the target cannot hold become "?", like the
// platform's default character, and the conversion goes on after them.
void Convert(std::string& text, const char* to, const char* from) {
    const std::size_t length = std::strlen(text.c_str());
    if (length == 0) {
        text.clear();
        return;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return;
    }
    std::string out;
    std::vector<char> buffer(length * 4 + 16);
    char* in = text.data();
    std::size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (r != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: skip the offending source sequence. A UTF-8 source
        // skips the whole multi-byte sequence, a GBK source one character.
        std::size_t skip = 1;
        const auto lead = static_cast<unsigned char>(*in);
        if (std::strcmp(from, "UTF-8") == 0) {
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            // Only skip what is really a continuation of this sequence.
            std::size_t n = 1;
            while (n < skip && n < inLeft && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) {
                ++n;
            }
            skip = n;
        } else if (lead >= 0x81 && lead <= 0xFE && inLeft >= 2) {
            skip = 2;
        }
        if (skip > inLeft) {
            skip = inLeft;
        }
        in += skip;
        inLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    text = out;
}

}  // namespace

void Utf8ToLocal(std::string& text) { Convert(text, "CP936", "UTF-8"); }

void LocalToUtf8(std::string& text) { Convert(text, "UTF-8", "CP936"); }
