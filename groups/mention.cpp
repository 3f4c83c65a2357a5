#include "groups/mention.h"

#include "text/gb18030.h"
#include "text/local_text.h"

namespace {

bool EndsMention(const std::string& text, std::size_t at) {
    static const std::string kFourPerEmSpace = Utf8ToGb18030("\xE2\x80\x85");
    static const std::string kIdeographicSpace = Utf8ToGb18030("\xE3\x80\x80");
    if (at >= text.size()) {
        return true;
    }
    const char next = text[at];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n' ||
           text.compare(at, kFourPerEmSpace.size(), kFourPerEmSpace) == 0 ||
           text.compare(at, kIdeographicSpace.size(), kIdeographicSpace) == 0;
}

}  // namespace

bool MentionsUser(const std::string& text, const std::vector<std::string>& ownNames) {
    for (const std::string& name : ownNames) {
        if (name.empty()) {
            continue;
        }
        const std::string mention = "@" + name;
        for (std::size_t at = FindInLocalText(text, mention); at != std::string::npos;
             at = FindInLocalText(text, mention, at + 1)) {
            if (EndsMention(text, at + mention.size())) {
                return true;
            }
        }
    }
    return false;
}
