#pragma once
// The groups whose every message the user wants a notice of (a balloon, the
// tray's blinking), by local key: off for a group until the user turns it
// on, kept across runs in "group_notices.dat" in the program folder, one key
// a line. Any thread; its own lock.
#include <mutex>
#include <set>
#include <string>

class GroupNotices {
public:
    explicit GroupNotices(std::string path) : m_path(std::move(path)) {}

    bool IsOn(const std::string& key);
    // Turns the group's notices on or off and writes the file whole (a
    // file that cannot be written leaves the choice for this run). False
    // when the key is empty.
    bool Set(const std::string& key, bool on);

private:
    void LoadOnce();

    std::string m_path;
    std::mutex m_lock;
    bool m_loaded = false;
    std::set<std::string> m_on;
};

// The program's one, beside the other files of the program folder.
GroupNotices& GroupNoticeChoices();

// The file's text for these keys and the keys of a text; a line that is no
// key (blank, or with a character a key never holds) is left out.
std::string GroupNoticesText(const std::set<std::string>& keys);
std::set<std::string> ReadGroupNotices(const std::string& text);
