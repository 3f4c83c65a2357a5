#include "contacts/row_model.h"

namespace {

const std::string kSeparator = "||||";

// Every non-overlapping occurrence of `what`, left to right, removed once.
std::string RemoveAll(const std::string& text, const std::string& what) {
    if (what.empty()) {
        return text;
    }
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        from = at + what.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

}  // namespace

std::string MakeColumn0(const std::string& nickname, const std::string& remarkName) {
    return nickname + kSeparator + remarkName;
}

RowNames SplitColumn0(const std::string& column0) {
    RowNames names;
    const std::size_t at = column0.find(kSeparator);
    if (at != std::string::npos) {
        names.nickname = column0.substr(0, at);
    }
    names.remark = RemoveAll(column0, names.nickname + kSeparator);
    return names;
}

std::string RowDisplayName(const std::string& column0) {
    RowNames names = SplitColumn0(column0);
    return names.remark.empty() ? names.nickname : names.remark;
}

std::string ChatWindowTitle(const std::string& displayName) {
    return "与 " + displayName + " 微信";
}
