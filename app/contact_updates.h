#pragma once
// What a sync answer says of the contacts, taken on the worker that took the
// answer (the sync check, or a send's follow-up), under the cycle lock and
// before the answer's messages are handed on, so that every message finds
// its sender's record:
// - contacts added or changed (ModContactList), and senders that are in no
//   record, asked for with one webwxbatchgetcontact for the whole answer
//   (50 names a request); a sender the service does not give now is listed
//   under its user name and asked for again with the next answer;
// - contacts removed (DelContactList), the own nickname and signature
//   (Profile), chats read on the phone (a status message, code 2).
// The main window applies it on its thread (WM_CONTACTS_CHANGED).
#include <windows.h>

#include <string>
#include <vector>

#include "directory/contact_record.h"
#include "service/web_session.h"

struct ContactUpdate {
    std::vector<ContactRecord> put;       // added or changed, stand-ins among them
    std::vector<std::string> removed;     // user names
    std::string ownNickName, ownSignature;  // empty: unchanged
    std::vector<std::string> readOnPhone;   // user names of chats read there
    bool Empty() const {
        return put.empty() && removed.empty() && ownNickName.empty() && ownSignature.empty() && readOnPhone.empty();
    }
};

// The hook of the session's sync cycles (CWebSession::syncAnswerTaken).
void TakeContactNews(CWebSession& session, HWND mainWindow, const LoginIdentity& login, const std::string& answer);

// Chats to ask for with the login's next sync answer (the groups among
// webwxinit's recent chats): those in no record.
void AskWithNextAnswer(unsigned login, const std::vector<std::string>& userNames);

// A contact known by its user name alone: shown and stored under it.
ContactRecord StandInContact(const std::string& userName);
