#include "directory/row_model.h"

#include "text/local_text.h"

namespace {

const std::string kSeparator = "||||";

}  // namespace

std::string MakeColumn0(const std::string& nickname, const std::string& remarkName) {
    return nickname + kSeparator + remarkName;
}

RowNames SplitColumn0(const std::string& column0) {
    RowNames names;
    const std::size_t at = FindInLocalText(column0, kSeparator);
    if (at != std::string::npos) {
        names.nickname = column0.substr(0, at);
    }
    names.remark = ReplaceAllInLocalText(column0, names.nickname + kSeparator, std::string());
    return names;
}

std::string RowDisplayName(const std::string& column0) {
    RowNames names = SplitColumn0(column0);
    return names.remark.empty() ? names.nickname : names.remark;
}

std::string ChatWindowTitle(const std::string& displayName) {
    return "与 " + displayName + " 微信";
}

int FindContactAgain(const std::vector<RowContact>& rows, const RowContact& contact) {
    const auto first = [&rows](auto fits) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (fits(rows[row])) {
                return int(row);
            }
        }
        return -1;
    };
    int row = first([&](const RowContact& r) { return r.userName == contact.userName; });
    if (row < 0 && !contact.key.empty()) {
        row = first([&](const RowContact& r) { return r.key == contact.key && r.displayName == contact.displayName; });
    }
    if (row < 0 && !contact.key.empty()) {
        row = first([&](const RowContact& r) { return r.key == contact.key; });
    }
    return row;
}
