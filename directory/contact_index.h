#pragma once
// Where each contact's entry begins in contact.dat, so that a lookup reads a
// few kilobytes of the file instead of reading and converting all of it (a
// few megabytes with thousands of contacts).
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

class ContactIndex {
public:
    // From contact.dat's text (GB18030). Each occurrence of `"Uin": ` is
    // keyed by what follows it up to the next comma, in UTF-8; the first
    // occurrence of a key wins.
    explicit ContactIndex(std::string_view fileText);

    // The start of the line that holds the first `"Uin": ` + key + ",", or
    // npos when none does. The key is UTF-8 without a comma.
    std::size_t LineOf(const std::string& utf8Key) const;
    // The size of the text it was made from, to tell a file written anew.
    std::size_t TextSize() const { return m_textSize; }

private:
    std::size_t m_textSize;
    std::unordered_map<std::string, std::size_t> m_lineOf;
};
