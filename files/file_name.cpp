#include "files/file_name.h"

#include <cctype>
#include <cstdio>

namespace {

std::string Escaped(unsigned char c) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", c);
    return text;
}

bool RefusedByWindows(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::string("<>:\"/\\|?*%").find(char(c)) != std::string::npos;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The device names hold for the part before the first dot too ("nul.txt").
bool IsReservedName(const std::string& name) {
    const std::string base = Lower(name.substr(0, name.find('.')));
    if (base == "con" || base == "prn" || base == "aux" || base == "nul" || Lower(name) == "mine") {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string SafeFileName(const std::string& key) {
    if (key.empty()) {
        return std::string();
    }
    std::string name;
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        name += RefusedByWindows(u) ? Escaped(u) : std::string(1, c);
    }
    if (IsReservedName(name) || name == "." || name == "..") {
        name = Escaped(static_cast<unsigned char>(name[0])) + name.substr(1);
    }
    const char last = name.back();
    if (last == '.' || last == ' ') {
        name = name.substr(0, name.size() - 1) + Escaped(static_cast<unsigned char>(last));
    }
    return name;
}
