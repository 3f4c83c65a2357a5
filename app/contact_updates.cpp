#include "app/contact_updates.h"

#include <memory>
#include <mutex>
#include <chrono>
#include <map>
#include <set>

#include "app/contact_load_thread.h"
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_windows.h"
#include "directory/contact_book.h"
#include "directory/contact_directory.h"
#include "groups/group_chat.h"
#include "res/resource.h"
#include "service/contact_requests.h"
#include "ui/window_text.h"

namespace {

// Senders the service did not give when they were asked for, and when each
// is asked again: with a sync answer a minute later at the soonest, so that a
// name the service never gives costs no request at every sync. Only the
// cycles touch it, one at a time (the cycle lock); the lock here keeps that
// so if that ever changes.
constexpr std::chrono::seconds kAskAgainAfter{60};
std::mutex gUnresolvedLock;
std::map<std::string, std::chrono::steady_clock::time_point> gUnresolved;
unsigned gUnresolvedLogin = 0;  // user names name nobody in another login

}  // namespace

ContactRecord StandInContact(const std::string& userName) {
    ContactRecord contact;
    contact.userName = userName;
    contact.nickName = userName;
    return contact;
}

namespace {

// Whether a name that was not given is due to be asked for again; a new
// one is due at once. Under gUnresolvedLock.
bool DueAgain(const std::string& name, std::chrono::steady_clock::time_point now) {
    const auto at = gUnresolved.emplace(name, now).first;
    if (at->second > now) {
        return false;
    }
    at->second = now + kAskAgainAfter;
    return true;
}

// The group's record as this answer leaves it: the last one the update
// puts, else the book's.
std::optional<ContactRecord> GroupAfter(const ContactUpdate& update, const std::string& group) {
    for (auto at = update.put.rbegin(); at != update.put.rend(); ++at) {
        if (at->userName == group) {
            return *at;
        }
    }
    return SessionContacts().OfUserName(group);
}

}  // namespace

void AskWithNextAnswer(unsigned login, const std::vector<std::string>& userNames) {
    std::lock_guard<std::mutex> guard(gUnresolvedLock);
    if (gUnresolvedLogin != login) {
        gUnresolved.clear();
        gUnresolvedLogin = login;
    }
    const auto now = std::chrono::steady_clock::now();
    for (const std::string& name : userNames) {
        if (!SessionContacts().OfUserName(name)) {
            gUnresolved.emplace(name, now);
        }
    }
}

void TakeContactNews(CWebSession& session, HWND mainWindow, const LoginIdentity& login, const std::string& answer) {
    ContactChanges changes;
    if (!ReadContactChanges(answer, changes)) {
        return;  // a sync answer that is not whole brings nothing at all
    }
    ContactUpdate update;
    update.put = std::move(changes.modified);
    update.removed = std::move(changes.deleted);
    update.ownNickName = std::move(changes.ownNickName);
    update.ownSignature = std::move(changes.ownSignature);
    update.readOnPhone = std::move(changes.readOnPhone);
    // Members who came, went or renamed themselves: the group's names from now on.
    for (const ContactRecord& list : changes.memberLists) {
        if (const std::optional<ContactRecord> group = GroupAfter(update, list.userName); group && list.members) {
            update.put.push_back(WithMembers(*group, *list.members));
        }
    }

    // The chats the answer's messages are for: the senders, and the chats
    // the user's own messages from the phone went to.
    std::vector<std::string> chats;
    for (std::size_t i = 0; i < changes.senders.size(); ++i) {
        const bool own = changes.senders[i] == login.userName;
        const std::string& chat = own && i < changes.recipients.size() ? changes.recipients[i] : changes.senders[i];
        if (!chat.empty() && chat != login.userName) chats.push_back(chat);
    }

    std::set<std::string> named;
    for (const ContactRecord& c : update.put) named.insert(c.userName);
    std::vector<BatchName> unknown;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> guard(gUnresolvedLock);
        if (gUnresolvedLogin != login.login) {
            gUnresolved.clear();
            gUnresolvedLogin = login.login;
        }
        for (const std::string& chat : chats) {
            if (named.count(chat) != 0) {
                continue;
            }
            // A group the directory lists without its members is asked for
            // them before its message is shown, so that it shows its member's name.
            const std::optional<ContactRecord> known = SessionContacts().OfUserName(chat);
            if ((!known || (known->IsGroup() && !known->members)) && DueAgain(chat, now)) {
                unknown.push_back({chat});
                named.insert(chat);
            }
        }
        // The groups of the recent chats that are in no list: their rows
        // come now, the members of the saved ones with their first message.
        for (const std::string& group : changes.namedGroups) {
            if (named.count(group) == 0 && !SessionContacts().OfUserName(group) && DueAgain(group, now)) {
                unknown.push_back({group});
                named.insert(group);
            }
        }
        // Those not given earlier, due again with this answer.
        for (auto& [name, when] : gUnresolved) {
            if (named.count(name) == 0 && when <= now && name.find('\n') == std::string::npos) {
                unknown.push_back({name});
                when = now + kAskAgainAfter;
            }
        }
    }
    if (!unknown.empty()) {
        std::vector<ContactRecord> found;
        FetchContacts(session, login, unknown, found);
        std::lock_guard<std::mutex> guard(gUnresolvedLock);
        std::set<std::string> given;
        for (ContactRecord& c : found) {
            gUnresolved.erase(c.userName);
            given.insert(c.userName);
            update.put.push_back(std::move(c));
        }
        // Not given now: shown and stored under the user name until it is.
        for (const BatchName& name : unknown) {
            if (given.count(name.userName) == 0 && !SessionContacts().OfUserName(name.userName)) {
                update.put.push_back(StandInContact(name.userName));
            }
        }
    }

    // Members a group's list does not name yet, asked with the group's id;
    // until the service gives one it is shown by its user name.
    std::vector<BatchName> members;
    std::vector<std::string> membersOf;  // the group of each
    {
        std::lock_guard<std::mutex> guard(gUnresolvedLock);
        for (const ContactChanges::GroupSender& sender : changes.groupSenders) {
            const std::optional<ContactRecord> group = GroupAfter(update, sender.group);
            if (!group || !group->members || FindMember(*group, sender.member) ||
                // Asked once for this answer, and not again within the pause.
                !DueAgain(sender.member + "\n" + sender.group, now)) {
                continue;
            }
            members.push_back({sender.member, group->encryChatRoomId});
            membersOf.push_back(sender.group);
        }
    }
    if (!members.empty()) {
        std::vector<ContactRecord> found;
        FetchContacts(session, login, members, found);
        std::map<std::string, GroupMembers> joined;
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (const ContactRecord& c : found) {
                if (c.userName == members[i].userName) {
                    joined[membersOf[i]].push_back({c.userName, c.nickName, {}});
                    std::lock_guard<std::mutex> guard(gUnresolvedLock);
                    gUnresolved.erase(c.userName + "\n" + membersOf[i]);
                }
            }
        }
        for (const auto& [groupName, newcomers] : joined) {
            if (const std::optional<ContactRecord> group = GroupAfter(update, groupName)) {
                update.put.push_back(WithMembersAdded(*group, newcomers));
            }
        }
    }
    if (update.Empty()) {
        return;
    }
    // Without the window (the program ends) the records still go in, so
    // that the messages are stored under their contacts' keys.
    if (mainWindow == nullptr || !IsWindow(mainWindow) ||
        SendMessageA(mainWindow, WM_CONTACTS_CHANGED, 0, reinterpret_cast<LPARAM>(&update)) != kMessageTaken) {
        SessionContacts().PutAll(std::move(update.put));
        for (const std::string& name : update.removed) SessionContacts().Remove(name);
    }
}

LRESULT CVeskDlg::OnContactsChanged(WPARAM, LPARAM lParam) {
    const auto& update = *reinterpret_cast<const ContactUpdate*>(lParam);
    const std::string heads = HeadsFolder();
    const std::vector<ContactRecord> stored = SessionContacts().PutAll(update.put);
    std::vector<ContactRow> rows;
    rows.reserve(stored.size());
    for (const ContactRecord& contact : stored) rows.push_back(ContactRowOf(contact, heads));
    m_list.PutRows(std::move(rows));
    for (const ContactRecord& kept : stored) {
        // An open window shows the new name in its title; its history stays.
        if (HWND chat = FindChatWindow(kept.userName)) {
            auto* binding = new CChatBinding{ShownName(kept), kept.userName};
            ::SendMessageW(chat, WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(binding));
        }
    }
    for (const std::string& userName : update.removed) {
        SessionContacts().Remove(userName);
        m_list.RemoveRow(userName);
        if (HWND chat = FindChatWindow(userName)) {
            ::SendMessageW(chat, WM_CHAT_CONTACT_REMOVED, 0, 0);
        }
    }
    if (!update.ownNickName.empty()) {
        m_session.nickName = update.ownNickName;
        SetDlgItemTextOf(m_hWnd, IDC_NICKNAME, update.ownNickName);
    }
    if (!update.ownSignature.empty()) {
        m_session.signature = update.ownSignature;
        SetDlgItemTextOf(m_hWnd, IDC_SIGNATURE, update.ownSignature);
    }
    for (const std::string& userName : update.readOnPhone) {
        m_unread.Read(userName);
        if (HWND chat = FindChatWindow(userName)) {
            ::SendMessageW(chat, WM_CHAT_READ_ELSEWHERE, 0, 0);
        }
    }
    return kMessageTaken;
}
