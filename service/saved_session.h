#pragma once
// What the program keeps of a login so that the next start can ask the
// phone instead of showing a new code: the own Uin and the long-lived
// cookies a push login is sent with. Never the session's own cookies
// (wxsid, wxuin, webwx_data_ticket): those end with the session, and a
// stolen file must not open it. The file is sealed for the user who ran the
// program; one that cannot be opened or read counts as none.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data_sealer.h"

struct SavedSession {
    std::string uin;
    std::vector<std::pair<std::string, std::string>> cookies;  // name, value; in the order kept
};

// The file in the program folder: "session.dat".
std::string SavedSessionPath();

// What is kept of a login: the Uin and, out of the cookie text of the web
// origin ("a=1; b=2"), the long-lived cookies alone. Nothing (no value)
// when the Uin is not a number or no long-lived cookie is there.
std::optional<SavedSession> SessionToKeep(const std::string& uin, const std::string& cookieText);

// The plain content of the file and back. Reading is strict: a text not
// written by SavedSessionText (cut, changed, an odd cookie) is none.
std::string SavedSessionText(const SavedSession& saved);
std::optional<SavedSession> ParseSavedSession(const std::string& text);

// Sealed with `sealer` and written whole over the file at `path`. False
// when it could not be sealed or written; an old file is then removed, so
// that no earlier login's cookies stay behind a newer login.
bool SaveSession(const SavedSession& saved, const DataSealer& sealer, const std::string& path);
// The file at `path`, or none when it is missing or cannot be unsealed or read.
std::optional<SavedSession> LoadSavedSession(const DataSealer& sealer, const std::string& path);
// Removes the file; true when none is left.
bool ForgetSavedSession(const std::string& path);
