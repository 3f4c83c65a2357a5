#pragma once
// Finding a contact by typing: a row matches a typed text when one of its
// names (remark name, nickname) contains it, or when the pinyin initials of
// one of its names start with it. Latin letters match either case.
//
// GB2312's first-level characters (0xB0A1-0xD7F9) are ordered by pinyin, so
// 23 boundaries give such a character's initial ("赵娟" -> "zj"); every other
// character has no initial and matches as text only.
#include <functional>
#include <string>

// The lower-case pinyin initial of the character that begins at `at`, or 0
// when it is no first-level character.
char PinyinInitial(const std::string& text, std::size_t at);

// Each character of the name by its initial: a first-level character by its
// pinyin initial, a Latin letter lower-cased, anything else as it is.
std::string NameInitials(const std::string& name);

// Whether the row with this column 0 (nickname + "||||" + remark name) matches.
bool RowMatchesSearch(const std::string& column0, const std::string& typed);

// The first matching row of `rowCount`, looking at `from` first and going on
// from there, wrapping round to row 0; -1 when none matches. column0(row)
// gives a row's column 0.
int FindMatchingRow(int rowCount, int from, const std::string& typed,
                    const std::function<std::string(int row)>& column0);

// The text typed so far. It starts anew with a key typed 1 s or more after
// the one before, and can be cleared (Esc).
class TypedSearch {
public:
    static constexpr unsigned long long kResetMs = 1000;

    // Adds a character (the program's text) typed at nowMs; the text so far.
    const std::string& Type(const std::string& character, unsigned long long nowMs);
    // Whether a text is typed and has not yet run out at nowMs.
    bool Active(unsigned long long nowMs) const;
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    unsigned long long m_lastKeyMs = 0;
};
