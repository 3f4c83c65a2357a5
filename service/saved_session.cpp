#include "service/saved_session.h"

#include <string_view>

#include "files/file_io.h"
#include "files/program_folder.h"
#include "platform/file_system.h"

namespace {

const char kFirstLine[] = "vesk saved sign-in 1";
// The cookies a push login is sent with; they last years, the session's hours.
const char* const kLongLivedCookies[] = {"webwxuvid", "webwx_auth_ticket"};
// Far above what the service sets; a longer one is not one of its cookies.
constexpr std::size_t kMostValueBytes = 1024;
constexpr std::size_t kMostUinDigits = 20;

bool IsLongLived(std::string_view name) {
    for (const char* kept : kLongLivedCookies) {
        if (name == kept) {
            return true;
        }
    }
    return false;
}

bool IsUin(std::string_view text) {
    return !text.empty() && text.size() <= kMostUinDigits && text.find_first_not_of("0123456789") == std::string::npos;
}

// A value that can go back in a Cookie line unchanged: printable ASCII
// without blank, quote, comma, semicolon or backslash.
bool IsCookieValue(std::string_view value) {
    if (value.empty() || value.size() > kMostValueBytes) {
        return false;
    }
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == ',' || c == ';' || c == '\\') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string SavedSessionPath() { return InProgramFolder("session.dat"); }

std::optional<SavedSession> SessionToKeep(const std::string& uin, const std::string& cookieText) {
    if (!IsUin(uin)) {
        return std::nullopt;
    }
    SavedSession saved{uin, {}};
    std::string_view rest = cookieText;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ') {
            pair.remove_prefix(1);
        }
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = pair.substr(0, equals), value = pair.substr(equals + 1);
        bool seen = false;
        for (const auto& kept : saved.cookies) {
            seen = seen || kept.first == name;
        }
        if (!seen && IsLongLived(name) && IsCookieValue(value)) {
            saved.cookies.emplace_back(std::string(name), std::string(value));
        }
    }
    if (saved.cookies.empty()) {
        return std::nullopt;
    }
    return saved;
}

std::string SavedSessionText(const SavedSession& saved) {
    std::string text = std::string(kFirstLine) + "\n" + "uin=" + saved.uin + "\n";
    for (const auto& [name, value] : saved.cookies) {
        text += "cookie=" + name + "=" + value + "\n";
    }
    return text + "end\n";
}

std::optional<SavedSession> ParseSavedSession(const std::string& text) {
    SavedSession saved;
    int line = 0;
    bool ended = false, wrong = false;
    ForEachLine(text, [&](std::string_view l) {
        const int at = line++;
        if (wrong || ended) {
            wrong = true;  // nothing may follow the end
            return;
        }
        if (at == 0) {
            wrong = l != kFirstLine;
        } else if (at == 1) {
            wrong = l.substr(0, 4) != "uin=" || !IsUin(l.substr(4));
            if (!wrong) {
                saved.uin = std::string(l.substr(4));
            }
        } else if (l == "end") {
            ended = true;
        } else if (l.substr(0, 7) == "cookie=") {
            const std::string_view pair = l.substr(7);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos || !IsLongLived(pair.substr(0, equals)) ||
                !IsCookieValue(pair.substr(equals + 1))) {
                wrong = true;
                return;
            }
            for (const auto& kept : saved.cookies) {
                wrong = wrong || kept.first == pair.substr(0, equals);
            }
            saved.cookies.emplace_back(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
        } else {
            wrong = true;
        }
    });
    // The end line and the LF after it: a file cut anywhere is none.
    if (wrong || !ended || text.empty() || text.back() != '\n' || saved.cookies.empty()) {
        return std::nullopt;
    }
    return saved;
}

bool SaveSession(const SavedSession& saved, const DataSealer& sealer, const std::string& path) {
    std::string sealed;
    if (sealer.Seal(SavedSessionText(saved), sealed) && ReplaceWholeFile(path, sealed)) {
        return true;
    }
    ForgetSavedSession(path);
    return false;
}

std::optional<SavedSession> LoadSavedSession(const DataSealer& sealer, const std::string& path) {
    std::string sealed, plain;
    if (!ReadWholeFile(path, sealed) || !sealer.Unseal(sealed, plain)) {
        return std::nullopt;
    }
    return ParseSavedSession(plain);
}

bool ForgetSavedSession(const std::string& path) {
    RemoveFile(path);
    std::string left;
    return !ReadWholeFile(path, left);
}
