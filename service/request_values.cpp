#include "service/request_values.h"

#include <cstring>

#include "text/gb18030.h"

namespace {

bool NeedsEncoding(unsigned char u) {
    static const char kStructural[] = " \"#%&<>\\^`{|}";
    return u < 0x20 || u >= 0x7F || std::strchr(kStructural, static_cast<char>(u)) != nullptr;
}

}  // namespace

namespace {

// Every byte `keep` refuses becomes %XX.
template <typename Keep>
std::string PercentEncoded(const std::string& value, Keep keep) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (keep(u)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0x0F]);
        }
    }
    return out;
}

}  // namespace

std::string UrlValue(const std::string& value) {
    return PercentEncoded(value, [](unsigned char u) { return !NeedsEncoding(u); });
}

std::string FormValue(const std::string& value) {
    return PercentEncoded(value, [](unsigned char u) {
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '.' ||
               u == '_' || u == '~';
    });
}

std::string EscapeJsonString(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[u >> 4]);
                    out.push_back(kHex[u & 0x0F]);
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

std::string JsonText(const std::string& text) { return EscapeJsonString(Gb18030ToUtf8(text)); }

bool FitsHeaderLine(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }
