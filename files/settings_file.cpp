#include "files/settings_file.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Trim(const std::string& text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && blank(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

bool SameIniName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

IniReading ReadIni(const std::string& text) {
    IniReading reading;
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string section;
    for (std::size_t number = 1; at < text.size(); ++number) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string raw = text.substr(at, end - at);
        at = end + 1;
        const std::string line = Trim(raw);
        if (raw.find('\0') != std::string::npos) {
            reading.badLine = number;
            break;
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        if (key.empty()) {
            reading.badLine = number;
            break;
        }
        reading.entries.push_back({section, key, Trim(line.substr(equals + 1)), number});
    }
    return reading;
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key) {
    for (const IniEntry& entry : ReadIni(text).entries) {
        if (SameIniName(entry.section, section) && SameIniName(entry.key, key)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::string WithIniValue(const std::string& text, const std::string& section, const std::string& key,
                         const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos) {
        return text;
    }
    const std::string line = key + " = " + value;
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool inSection = false;
    std::size_t sectionEnd = std::string::npos;  // where the line after the section's line begins
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        const std::string trimmed = Trim(text.substr(at, end - at));
        const std::size_t next = end < text.size() ? end + 1 : end;
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']') {
            inSection = SameIniName(Trim(trimmed.substr(1, trimmed.size() - 2)), section);
            if (inSection && sectionEnd == std::string::npos) {
                sectionEnd = next;
            }
        } else if (inSection && !trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
            const std::size_t equals = trimmed.find('=');
            if (equals != std::string::npos && SameIniName(Trim(trimmed.substr(0, equals)), key)) {
                const bool cr = end > at && text[end - 1] == '\r';
                return text.substr(0, at) + line + (cr ? "\r" : "") + text.substr(end);
            }
        }
        at = next;
    }
    if (sectionEnd != std::string::npos) {
        const bool lineEnds = sectionEnd > 0 && text[sectionEnd - 1] == '\n';
        return text.substr(0, sectionEnd) + (lineEnds ? "" : "\r\n") + line + "\r\n" + text.substr(sectionEnd);
    }
    const bool lineEnds = text.empty() || text.back() == '\n';
    return text + (lineEnds ? "" : "\r\n") + "[" + section + "]\r\n" + line + "\r\n";
}
