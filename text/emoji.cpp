#include "text/emoji.h"

namespace {

// Symbols that GBK holds and the Chinese fonts draw.
bool InGbk(char32_t c) { return c == 0x2605 || c == 0x2606 || c == 0x2609 || c == 0x2640 || c == 0x2642; }

}  // namespace

bool IsEmojiCodePoint(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF)                     // pictographs, faces, skin tones, flags
           || (c >= 0x2600 && c <= 0x27BF && !InGbk(c))      // weather, signs, dingbats
           || (c >= 0x2B00 && c <= 0x2BFF)                    // arrows and stars such as ⭐
           || c == 0x200D || c == 0xFE0F || c == 0x20E3       // joiner, emoji selector, keycap
           || (c >= 0xE0020 && c <= 0xE007F);                // tags of subdivision flags
}
