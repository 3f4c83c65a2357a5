#include "directory/contact_index.h"

#include "service/value_scan.h"
#include "text/gb18030.h"

// The quote, the colon, the comma and LF are never part of a GB18030
// character of more bytes, so the occurrences, the keys and the line starts
// are the same in the file's bytes as in its UTF-8 form.
ContactIndex::ContactIndex(std::string_view fileText) : m_textSize(fileText.size()) {
    const std::string uinKey = KeyText("Uin") + " ";
    for (std::size_t at = fileText.find(uinKey); at != std::string_view::npos;
         at = fileText.find(uinKey, at + uinKey.size())) {
        const std::size_t begin = at + uinKey.size();
        const std::size_t comma = fileText.find(',', begin);
        if (comma == std::string_view::npos) {
            break;  // no key without a comma can follow this one or any later one
        }
        const std::size_t lf = fileText.rfind('\n', at);
        m_lineOf.emplace(Gb18030ToUtf8(fileText.substr(begin, comma - begin)),
                         lf == std::string_view::npos ? 0 : lf + 1);
    }
}

std::size_t ContactIndex::LineOf(const std::string& utf8Key) const {
    const auto found = m_lineOf.find(utf8Key);
    return found == m_lineOf.end() ? std::string::npos : found->second;
}
