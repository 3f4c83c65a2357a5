// Arbitrary texts and queries through the matching: every match lies within
// the text, and the text around it is a piece of the text's own whole
// characters, whatever bytes either holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "search/text_match.h"
#include "text/gb18030.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string query = bytes.substr(0, cut), text = bytes.substr(cut);
    const TextMatcher matcher(query);
    FoldedText folded;
    FoldText(text, folded);
    if (folded.shown.size() != folded.folded.size()) {
        __builtin_trap();
    }
    std::u16string oneLine = folded.shown;
    for (char16_t& unit : oneLine) {
        unit = unit == u'\n' ? u' ' : unit;
    }
    std::size_t last = 0;
    for (std::size_t at = matcher.FindIn(folded); at != std::u16string::npos;
         at = matcher.FindIn(folded, at + matcher.Length())) {
        if (at < last || at + matcher.Length() > folded.folded.size()) {
            __builtin_trap();
        }
        last = at + matcher.Length();
        const std::string around = TextAroundMatch(folded, at, matcher.Length(), cut % 20, cut % 50);
        // Whole characters of the text: no half of a pair turned into "?".
        if (oneLine.find(Gb18030ToUtf16(around)) == std::u16string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
