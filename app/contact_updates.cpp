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

    std::set<std::string> named;
    for (const ContactRecord& c : update.put) named.insert(c.userName);
    std::vector<std::string> unknown;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> guard(gUnresolvedLock);
        if (gUnresolvedLogin != login.login) {
            gUnresolved.clear();
            gUnresolvedLogin = login.login;
        }
        for (const std::string& sender : changes.senders) {
            if (sender != login.userName && named.count(sender) == 0 && !SessionContacts().OfUserName(sender)) {
                gUnresolved.emplace(sender, now);  // new: asked at once
            }
        }
        for (auto& [name, when] : gUnresolved) {
            if (named.count(name) == 0 && when <= now) {
                unknown.push_back(name);
                when = now + kAskAgainAfter;
            }
        }
    }
    if (!unknown.empty()) {
        std::vector<ContactRecord> found;
        FetchContacts(session, login, unknown, found);
        std::lock_guard<std::mutex> guard(gUnresolvedLock);
        for (ContactRecord& c : found) {
            gUnresolved.erase(c.userName);
            named.insert(c.userName);
            update.put.push_back(std::move(c));
        }
        // Not given now: shown and stored under the user name until it is.
        for (const std::string& name : unknown) {
            if (named.count(name) == 0 && !SessionContacts().OfUserName(name)) {
                update.put.push_back(StandInContact(name));
            }
        }
        for (const ContactRecord& c : update.put) {
            named.insert(c.userName);
        }
    }
    if (update.Empty()) {
        return;
    }
    // Without the window (the program ends) the records still go in, so
    // that the messages are stored under their contacts' keys.
    if (mainWindow == nullptr || !IsWindow(mainWindow) ||
        SendMessageA(mainWindow, WM_CONTACTS_CHANGED, 0, reinterpret_cast<LPARAM>(&update)) != kMessageTaken) {
        for (ContactRecord& c : update.put) SessionContacts().Put(std::move(c));
        for (const std::string& name : update.removed) SessionContacts().Remove(name);
    }
}

LRESULT CVeskDlg::OnContactsChanged(WPARAM, LPARAM lParam) {
    const auto& update = *reinterpret_cast<const ContactUpdate*>(lParam);
    const std::string heads = HeadsFolder();
    for (const ContactRecord& changed : update.put) {
        const ContactRecord kept = SessionContacts().Put(changed);
        m_list.PutRow(ContactRowOf(kept, heads));
        // An open window shows the new name in its title; its history stays.
        if (HWND chat = FindChatWindow(kept.userName)) {
            auto* binding = new CChatBinding{kept.DisplayName(), kept.userName};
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
