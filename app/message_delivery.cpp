#include "app/message_delivery.h"

#include <memory>

#include "app/contact_updates.h"
#include "app/window_messages.h"
#include "directory/contact_book.h"
#include "groups/group_chat.h"
#include "groups/group_message.h"
#include "groups/group_notices.h"
#include "groups/member_names.h"
#include "groups/mention.h"
#include "groups/revoke_notice.h"
#include "groups/seen_messages.h"
#include "history/chat_history.h"
#include "chat/chat_windows.h"
#include "directory/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "platform/local_clock.h"
#include "service/message_kinds.h"
#include "res/resource.h"

namespace {

constexpr int kRevokeType = 10002;
// The header of a revoke's notice line: the service's sentence is its text.
const char kNoticeSender[] = "系统消息";

// What a message shows and where: its chat (the sender, the group, or for
// the user's own from the phone the chat it went to), the header's name and
// the text. False when it shows nothing.
bool ReadIncoming(const LoginIdentity& login, const SyncedMessage& synced, CIncomingMsg& incoming) {
    if (synced.msgType == kRevokeType) {
        // Only a message shown here has a place for the notice; XML that
        // does not read is no revoke at all.
        const std::optional<RevokeNotice> revoke = ReadRevokeNotice(synced.content);
        const std::optional<std::string> chat =
            revoke ? ShownMessages().ChatOf(revoke->revokedMsgId) : std::nullopt;
        if (!chat) {
            return false;
        }
        incoming.fromUserName = *chat;
        incoming.content = revoke->notice;
        incoming.senderName = kNoticeSender;
        incoming.notice = true;
        return true;
    }
    incoming.own = !login.userName.empty() && synced.fromUserName == login.userName;
    incoming.fromUserName = incoming.own ? synced.toUserName : synced.fromUserName;
    std::string text = synced.content;
    std::string member;
    if (!incoming.own && IsGroupUserName(incoming.fromUserName)) {
        GroupMessageParts parts = SplitGroupContent(synced.content);
        member = std::move(parts.senderUserName);
        text = std::move(parts.text);
    }
    const std::optional<std::string> shown = ShownText(synced.msgType, text);
    if (!shown || incoming.fromUserName.empty()) {
        return false;  // not for the user, or names no chat to show or store it under
    }
    incoming.content = *shown;
    if (incoming.own) {
        incoming.senderName = login.nickName;
        return true;
    }
    if (!IsGroupUserName(incoming.fromUserName)) {
        return true;
    }
    const std::optional<ContactRecord> group = SessionContacts().OfUserName(incoming.fromUserName);
    if (!member.empty()) {
        const GroupMember* listed = group ? FindMember(*group, member) : nullptr;
        const std::optional<ContactRecord> person = SessionContacts().OfUserName(member);
        incoming.senderName = MemberShownName(listed ? listed->displayName : std::string(),
                                              listed ? listed->nickName : std::string(),
                                              person ? person->DisplayName() : std::string(), member);
        incoming.mention =
            MentionsUser(text, group ? OwnNamesIn(*group, login.userName, login.nickName)
                                     : std::vector<std::string>{login.nickName});
    }
    incoming.quiet = !incoming.mention && !(group && GroupNoticeChoices().IsOn(group->key));
    return true;
}

}  // namespace

const CWXListCtrl* ContactListOf(HWND mainWindow) {
    return dynamic_cast<const CWXListCtrl*>(CWindow::FromHandle(GetDlgItem(mainWindow, IDC_CONTACT_LIST)));
}

namespace {

// The message as its chat window takes it, the key of its history and the
// chat's row (-1: none); nothing for a message that shows nothing. A chat in
// no row (the windows are gone, or it is new) is taken from its record, or
// one under its user name: a message is never dropped.
struct Arrival {
    std::unique_ptr<CIncomingMsg> message;
    std::string key;
    int row = -1;
};

std::optional<Arrival> ArrivalOf(const CWXListCtrl& contacts, const LoginIdentity& login,
                                 const SyncedMessage& synced) {
    // Messages come one at a time, under the sync cycle's lock: a new
    // login's revokes never find the last one's messages.
    static unsigned shownLogin = 0;
    if (login.login != shownLogin) {
        ShownMessages().Clear();
        shownLogin = login.login;
    }
    Arrival arrival;
    arrival.message = std::make_unique<CIncomingMsg>();
    CIncomingMsg& message = *arrival.message;
    if (!ReadIncoming(login, synced, message)) {
        return std::nullopt;
    }
    if (!message.notice) {
        ShownMessages().Remember(synced.msgId, message.fromUserName);
    }
    // The first row of the user name (case counts, in full).
    if (const std::optional<ContactRow> contact = contacts.FindContactOfUserName(message.fromUserName, &arrival.row)) {
        message.displayName = RowDisplayName(contact->column0);
        arrival.key = contact->key;
    } else {
        arrival.row = -1;
        const std::optional<ContactRecord> known = SessionContacts().OfUserName(message.fromUserName);
        const ContactRecord record = known ? *known : SessionContacts().Put(StandInContact(message.fromUserName));
        message.displayName = ShownName(record);
        arrival.key = record.key;
    }
    return arrival;
}

}  // namespace

void DeliverIncomingMessage(HWND mainWindow, const CWXListCtrl& contacts, const LoginIdentity& login,
                            const SyncedMessage& synced) {
    std::optional<Arrival> arrival = ArrivalOf(contacts, login, synced);
    if (!arrival) {
        return;
    }
    const LPARAM record = reinterpret_cast<LPARAM>(arrival->message.get());
    HWND chat = FindChatWindow(arrival->message->fromUserName);
    if ((chat != nullptr && SendMessageA(chat, WM_CHAT_INCOMING, 0, record) == kMessageTaken) ||
        (arrival->row >= 0 && mainWindow != nullptr &&
         SendMessageA(mainWindow, WM_CHAT_OPEN_INCOMING, WPARAM(arrival->row), record) == kMessageTaken)) {
        arrival->message.release();  // the receiver's now
        return;
    }
    StoreUndelivered(*arrival->message, arrival->key);
}

void StoreIncomingMessage(const CWXListCtrl& contacts, const LoginIdentity& login, const SyncedMessage& synced) {
    if (const std::optional<Arrival> arrival = ArrivalOf(contacts, login, synced)) {
        StoreUndelivered(*arrival->message, arrival->key);
    }
}

std::string IncomingHeaderName(const CIncomingMsg& message) {
    return message.senderName.empty() ? message.displayName : message.senderName;
}

void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey) {
    AppendChatHistory(contactKey, message.own, FormatHistoryHeader(IncomingHeaderName(message), ReadClock()),
                      message.content);
}
