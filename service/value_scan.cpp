#include "service/value_scan.h"

#include <climits>

#include "text/gb18030.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';

// Index of the first unescaped double quote at or after `from`, or npos.
std::size_t UnescapedQuote(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == kBackslash) {
            ++i;  // the escaped character is never a stop
        } else if (text[i] == kQuote) {
            return i;
        }
    }
    return std::string::npos;
}

// The scan, also telling where the key text was found and whether the stop came.
bool Scan(const std::string& text, const std::string& keyText, std::size_t& position,
          std::size_t skip, char stop, std::string& value, std::size_t& at, bool& stopFound) {
    value.clear();
    stopFound = false;
    at = text.find(keyText, position);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t begin = at + skip;
    std::size_t end = std::string::npos;
    if (begin <= text.size()) {
        end = stop == kQuote ? UnescapedQuote(text, begin) : text.find(stop, begin);
    }
    if (end == std::string::npos) {
        position = at + keyText.size();
        return true;
    }
    stopFound = true;
    value = text.substr(begin, end - begin);
    if (stop == kQuote) {
        value = DecodeJsonString(value);
    }
    position = end;
    return true;
}

// The four hex digits of a \u escape whose backslash is at `at`; -1 when malformed.
long HexUnit(const std::string& raw, std::size_t at) {
    if (at + 6 > raw.size() || raw[at] != kBackslash || raw[at + 1] != 'u') {
        return -1;
    }
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = raw[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

constexpr unsigned long kReplacement = 0xFFFD;

}  // namespace

std::string KeyText(const std::string& key) { return "\"" + key + "\":"; }

bool ScanValue(const std::string& text, const std::string& keyText, std::size_t& position,
               std::size_t skip, char stop, std::string& value, bool* stopFound) {
    std::size_t at = 0;
    bool stopCame = false;
    const bool found = Scan(text, keyText, position, skip, stop, value, at, stopCame);
    if (stopFound != nullptr) {
        *stopFound = stopCame;
    }
    return found;
}

std::vector<std::string> ScanEveryValue(const std::string& text, const std::string& keyText,
                                        std::size_t skip, char stop) {
    std::vector<std::string> values;
    std::size_t position = 0;
    std::string value;
    std::size_t at = 0;
    bool stopFound = false;
    while (position <= text.size() && Scan(text, keyText, position, skip, stop, value, at, stopFound)) {
        values.push_back(value);
        if (position <= at) {
            position = at + 1;  // an empty key text must still move on
        }
    }
    return values;
}

std::string CutValue(const std::string& text, const std::string& marker, char stop) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t begin = at + marker.size();
    const std::size_t end = text.find(stop, begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string DecodeJsonString(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    bool afterCr = false;  // a decoded CR was just written as CR LF
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c != kBackslash || i + 1 >= raw.size()) {
            out.push_back(c);
            afterCr = false;
            ++i;
            continue;
        }
        unsigned long cp = 0;
        std::size_t length = 2;
        switch (raw[i + 1]) {
            case '"': cp = '"'; break;
            case '\\': cp = '\\'; break;
            case '/': cp = '/'; break;
            case 'b': cp = 0x08; break;
            case 'f': cp = 0x0C; break;
            case 'n': cp = 0x0A; break;
            case 'r': cp = 0x0D; break;
            case 't': cp = 0x09; break;
            case 'u': {
                const long unit = HexUnit(raw, i);
                if (unit < 0) {
                    out.append(raw, i, 2);  // malformed: kept as it stands
                    afterCr = false;
                    i += 2;
                    continue;
                }
                length = 6;
                cp = static_cast<unsigned long>(unit);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    const long low = HexUnit(raw, i + 6);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned long>(low) - 0xDC00);
                        length = 12;
                    } else {
                        cp = kReplacement;
                    }
                } else if ((cp >= 0xDC00 && cp <= 0xDFFF) || cp == 0) {
                    cp = kReplacement;  // a zero would end the text in the conversion
                }
                break;
            }
            default:
                out.append(raw, i, 2);
                afterCr = false;
                i += 2;
                continue;
        }
        i += length;
        if (cp == 0x0D) {
            out += "\r\n";
            afterCr = true;
        } else if (cp == 0x0A) {
            if (!afterCr) {
                out += "\r\n";
            }
            afterCr = false;
        } else {
            AppendUtf8(out, static_cast<char32_t>(cp));
            afterCr = false;
        }
    }
    return out;
}

int LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > INT_MAX) {
            return INT_MAX;
        }
    }
    return static_cast<int>(number);
}

std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) {
        return text;
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}
