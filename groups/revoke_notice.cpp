#include "groups/revoke_notice.h"

#include "service/value_scan.h"
#include "text/gb18030.h"

namespace {

// The HTML escapes the service puts around its XML, undone in one pass so
// that "&amp;lt;" stays the text "&lt;".
std::string UnescapeHtml(const std::string& text) {
    static const std::pair<const char*, char> kEscapes[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}, {"&amp;", '&'},
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        if (text[at] == '&') {
            for (const auto& escape : kEscapes) {
                const std::string name = escape.first;
                if (text.compare(at, name.size(), name) == 0) {
                    out += escape.second;
                    at += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[at++];
        }
    }
    return out;
}

// The text between <tag> and </tag>, or nothing.
std::optional<std::string> Element(const std::string& xml, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const std::size_t begin = xml.find(open);
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = begin + open.size();
    const std::size_t end = xml.find(close, from);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return xml.substr(from, end - from);
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<RevokeNotice> ReadRevokeNotice(const std::string& content) {
    // In UTF-8 every byte of the markup is itself; in GB18030 ']' and
    // letters can be trail bytes of a character.
    const std::string xml = ReplaceAll(UnescapeHtml(Gb18030ToUtf8(content)), "<br/>", "");
    if (xml.find("revokemsg") == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> revoke = Element(xml, "revokemsg");
    if (!revoke) {
        return std::nullopt;
    }
    const std::optional<std::string> msgId = Element(*revoke, "msgid");
    std::optional<std::string> sentence = Element(*revoke, "replacemsg");
    if (!msgId || !sentence) {
        return std::nullopt;
    }
    const std::string id = Trimmed(*msgId);
    if (id.empty() || id.size() > 32 || id.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    std::string text = Trimmed(*sentence);
    static const std::string kCdataOpen = "<![CDATA[", kCdataClose = "]]>";
    if (text.compare(0, kCdataOpen.size(), kCdataOpen) == 0) {
        const std::size_t close = text.find(kCdataClose, kCdataOpen.size());
        if (close == std::string::npos) {
            return std::nullopt;
        }
        text = Trimmed(text.substr(kCdataOpen.size(), close - kCdataOpen.size()));
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return RevokeNotice{id, Utf8ToGb18030(text)};
}
