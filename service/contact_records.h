#pragma once
// Readers of the contacts the service's answers carry: the pages of
// webwxgetcontact, the answer of webwxbatchgetcontact, and the contact
// changes of a sync answer. Each takes an answer only when it is whole: its
// "Ret" is 0, its list is closed, every record in it is a closed object and,
// where the answer gives a count, the count agrees. Otherwise it gives
// nothing and the caller keeps what it had.
#include <string>
#include <vector>

#include "directory/contact_record.h"

// One page of the directory: its contacts, each record's own text (UTF-8,
// as received, for contact.dat) and the Seq to ask the next page with ("0",
// or none in the answer: the last page).
struct ContactPage {
    std::vector<ContactRecord> contacts;
    std::vector<std::string> texts;
    std::string seq;
};
bool ReadContactPage(const std::string& answer, ContactPage& page);

// The contacts of a webwxbatchgetcontact answer.
bool ReadBatchContactAnswer(const std::string& answer, std::vector<ContactRecord>& contacts);

// What a sync answer says of the contacts and of the own profile.
struct ContactChanges {
    std::vector<ContactRecord> modified;  // added or changed: the whole record
    std::vector<std::string> deleted;     // user names, as received
    std::string ownNickName, ownSignature;  // GB18030; empty: unchanged
    std::vector<std::string> senders;       // every message's FromUserName, as received, in order
    std::vector<std::string> recipients;    // each sender's message's ToUserName, in the same order
    std::vector<std::string> readOnPhone;   // chats a status message says were read on the phone
    // Groups a status message names among the recent chats (after the login).
    std::vector<std::string> namedGroups;
    // The member each group message names in front of its text.
    struct GroupSender {
        std::string group, member;
    };
    std::vector<GroupSender> groupSenders;
    // Groups whose members changed (ModChatRoomMemberList): user name and members only.
    std::vector<ContactRecord> memberLists;
};
// An answer without these lists changes nothing and is fine. False (and
// `changes` untouched) when a list it has is cut or malformed.
bool ReadContactChanges(const std::string& answer, ContactChanges& changes);

// The groups among webwxinit's recent chats (its ContactList), user names
// as received; none when the list is missing, cut or malformed.
std::vector<std::string> ReadRecentGroups(const std::string& initAnswer);

// The text of contact.dat for a whole directory: an answer of one page that
// holds every record's text, in GB18030. Read back with ReadContactFile.
std::string ContactFileText(const std::vector<std::string>& recordTexts);
bool ReadContactFile(const std::string& fileText, ContactPage& directory);
