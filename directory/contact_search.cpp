#include "directory/contact_search.h"

#include "directory/row_model.h"
#include "text/local_text.h"
#include "text/gb18030.h"

namespace {

// The first character of each initial's run in GB2312's first level (i, u and
// v begin no syllable), up to its last character, 0xD7F9.
struct InitialStart {
    unsigned code;
    char initial;
};
const InitialStart kInitials[] = {
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
};
const unsigned kLastFirstLevel = 0xD7F9;

std::string LowerLatin(std::string text) {
    // Only single bytes below 0x80 are letters; the trail bytes of two-byte
    // characters must stay as they are.
    for (std::size_t at = 0; at < text.size(); at += Gb18030CharLength(text, at)) {
        if (text[at] >= 'A' && text[at] <= 'Z') {
            text[at] = char(text[at] - 'A' + 'a');
        }
    }
    return text;
}

bool NameMatches(const std::string& name, const std::string& typed) {
    return FindInLocalText(LowerLatin(name), typed) != std::string::npos || NameInitials(name).rfind(typed, 0) == 0;
}

}  // namespace

char PinyinInitial(const std::string& text, std::size_t at) {
    if (Gb18030CharLength(text, at) != 2) {
        return 0;
    }
    const unsigned lead = static_cast<unsigned char>(text[at]);
    const unsigned trail = static_cast<unsigned char>(text[at + 1]);
    const unsigned code = lead << 8 | trail;
    // First level: rows 0xB0-0xD7, each from 0xA1 to 0xFE.
    if (code < kInitials[0].code || code > kLastFirstLevel || trail < 0xA1 || trail > 0xFE) {
        return 0;
    }
    char initial = 0;
    for (const InitialStart& start : kInitials) {
        if (code >= start.code) {
            initial = start.initial;
        }
    }
    return initial;
}

std::string NameInitials(const std::string& name) {
    std::string initials;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = Gb18030CharLength(name, at);
        if (const char initial = PinyinInitial(name, at)) {
            initials += initial;
        } else {
            initials += LowerLatin(name.substr(at, length));
        }
        at += length;
    }
    return initials;
}

bool RowMatchesSearch(const std::string& column0, const std::string& typed) {
    if (typed.empty()) {
        return false;
    }
    const std::string wanted = LowerLatin(typed);
    const RowNames names = SplitColumn0(column0);
    return (!names.remark.empty() && NameMatches(names.remark, wanted)) || NameMatches(names.nickname, wanted);
}

int FindMatchingRow(int rowCount, int from, const std::string& typed,
                    const std::function<std::string(int row)>& column0) {
    if (rowCount <= 0) {
        return -1;
    }
    const int start = from >= 0 && from < rowCount ? from : 0;
    for (int i = 0; i < rowCount; ++i) {
        const int row = (start + i) % rowCount;
        if (RowMatchesSearch(column0(row), typed)) {
            return row;
        }
    }
    return -1;
}

const std::string& TypedSearch::Type(const std::string& character, unsigned long long nowMs) {
    if (!Active(nowMs)) {
        m_text.clear();
    }
    m_text += character;
    m_lastKeyMs = nowMs;
    return m_text;
}

bool TypedSearch::Active(unsigned long long nowMs) const {
    return !m_text.empty() && nowMs - m_lastKeyMs < kResetMs;
}
