#pragma once
// Writing values into requests. The service recognises its values (uuid,
// sid, uin, sync keys, user names) only byte for byte, so they go back
// exactly as it gave them; only what would break the request's text is
// changed.
#include <string>

// A value for a URL path segment or query: unchanged except the bytes that
// cannot stand in a request line or would change the URL's structure --
// control bytes, 0x7F, blank, " # % & < > \ ^ ` { | } and every byte from
// 0x80 -- which become %XX. Base64 text (+ / =) and "@" pass unchanged.
std::string UrlValue(const std::string& value);

// A value for a form body (application/x-www-form-urlencoded): every byte
// but letters, digits and - . _ ~ becomes %XX, so that a "+" of the service's
// base64 values is not read as a blank.
std::string FormValue(const std::string& value);
// Writes a UTF-8 text as the inside of a JSON string: quote, backslash, CR,
// LF, tab and every other character below U+0020 escaped; all else unchanged.
std::string EscapeJsonString(const std::string& text);

// A value of the program's text (GB18030: sid, user names) as the inside of
// a JSON string.
std::string JsonText(const std::string& text);

// True when the value can stand in one header line: a CR or LF would end the
// line and start a header of its own.
bool FitsHeaderLine(const std::string& value);
