#include "unread/notice_texts.h"

namespace {

const std::size_t kTipNames = 3;

}  // namespace

std::string TrayTip(const UnreadMessages& unread) {
    std::string tip = "青岚";
    if (unread.Contacts().empty()) {
        return tip;
    }
    tip += " - " + std::to_string(unread.Total()) + " 条未读消息：";
    const auto& contacts = unread.Contacts();
    for (std::size_t i = 0; i < contacts.size() && i < kTipNames; ++i) {
        tip += (i > 0 ? "、" : "") + UnreadNoticeName(contacts[i]);
    }
    if (contacts.size() > kTipNames) {
        tip += "等";
    }
    return tip;
}

std::string TitleWithUnreadCount(const std::string& title, int count) {
    return count > 0 ? "(" + std::to_string(count) + ") " + title : title;
}
