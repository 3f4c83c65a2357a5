// The shapes of the values the service hands out, as the real one makes
// them: base64 text with "+", "/" and "=", "@" and hex ids, long numbers.
// A client that changes any byte of them on the way back is not understood.
#pragma once
#include <cstdint>
#include <string>

namespace sim {

// Login uuid: 10 base64 characters + "==". Every second one holds a "+" or
// a "/" at least (the first one always), so a run always meets them.
std::string NewUuid();
// Session id: 16 base64 characters, always with a "+" and a "/".
std::string NewSid();
// The redirect's ticket: "A" + 23 base64url characters + "@qrticket_0".
std::string NewTicket();
// The webwx_data_ticket cookie: 24 base64 characters with "+" and "/".
std::string NewDataTicket();
// The session key: "@crypt_" + 8 hex + "_" + 32 hex.
std::string NewSkey();
// The pass ticket: 64 base64 characters.
std::string NewPassTicket();
// The long-lived cookies of a login: webwxuvid (64 hex digits) and
// webwx_auth_ticket (base64 with "+", "/" and "=" padding).
std::string NewUvid();
std::string NewAuthTicket();
// "@" + `digits` lowercase hex digits drawn from `seed` (deterministic).
std::string HexUserName(uint64_t seed, size_t digits);

}  // namespace sim
