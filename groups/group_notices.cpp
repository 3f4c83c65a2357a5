#include "groups/group_notices.h"

#include "files/file_io.h"
#include "files/program_folder.h"

bool GroupNotices::IsOn(const std::string& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    LoadOnce();
    return m_on.count(key) != 0;
}

bool GroupNotices::Set(const std::string& key, bool on) {
    if (key.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    LoadOnce();
    if (on) {
        m_on.insert(key);
    } else {
        m_on.erase(key);
    }
    ReplaceWholeFile(m_path, GroupNoticesText(m_on));
    return true;
}

void GroupNotices::LoadOnce() {
    if (m_loaded) {
        return;
    }
    m_loaded = true;
    std::string text;
    if (ReadWholeFile(m_path, text)) {
        m_on = ReadGroupNotices(text);
    }
}

GroupNotices& GroupNoticeChoices() {
    static GroupNotices choices(InProgramFolder("group_notices.dat"));
    return choices;
}

std::string GroupNoticesText(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += key + "\r\n";
    }
    return text;
}

std::set<std::string> ReadGroupNotices(const std::string& text) {
    std::set<std::string> keys;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keys are short and printable; anything else is damage.
        bool isKey = !line.empty() && line.size() <= 128;
        for (const char c : line) {
            isKey = isKey && static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        }
        if (isKey) keys.insert(line);
        at = end + 1;
    }
    return keys;
}
