#pragma once
// The user's own choices, kept across runs in the settings file (vesk.ini,
// section [choices]) beside the endpoints, whose lines stay as they are:
// which key sends, whether notices show what a message says, and the quiet
// contacts, known by their contact keys (the names of their history files).
#include <set>
#include <string>

struct UserChoices {
    // Enter sends and Ctrl+Enter or Shift+Enter makes a new line; else
    // Ctrl+Enter sends and Enter makes a new line.
    bool enterSends = false;
    // Notices name only the sender and the count.
    bool hideNoticeText = false;
    // Contacts whose messages are counted but bring no balloon, blink or flash.
    std::set<std::string> quiet;

    bool IsQuiet(const std::string& key) const { return quiet.count(key) > 0; }
    // Whether Enter with these keys held sends (else it makes a new line).
    bool ReturnKeySends(bool ctrl, bool shift) const { return enterSends ? !ctrl && !shift : ctrl && !shift; }
};

// The choices a settings text holds; what is missing or unreadable is the
// default. A key that names no file is not a contact's.
UserChoices ReadUserChoices(const std::string& settingsText);
// The settings text with these choices in it.
std::string WithUserChoices(const std::string& settingsText, const UserChoices& choices);

// From the program folder's settings file, and back into it (replaced whole,
// so that a reader never sees half of it). False when it cannot be written.
UserChoices LoadUserChoices();
bool SaveUserChoices(const UserChoices& choices);
