// The bytes of each request exactly as the client sent them. The HTTP library
// parses the request line and headers into a sorted map, which loses their
// order and spelling; this tap keeps a copy of the decrypted bytes of every
// server-side TLS connection so that the request log can show them raw.
#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

typedef struct ssl_st SSL;

namespace sim {

// The raw request line and header lines of the request read on `ssl` whose
// request line begins with `lineStart` (method, blank, target, blank), up to
// and including the blank line; those bytes, the `bodyLength` body bytes after
// them and anything before them (a request the library refused unheard) are
// dropped from the tap. Empty when nothing was recorded.
std::string TakeRawRequestHead(const SSL *ssl, const std::string &lineStart, size_t bodyLength);

// When the connection on `ssl` first brought bytes (its first request);
// empty when it has brought none.
std::optional<std::chrono::steady_clock::time_point> FirstReadOn(const SSL *ssl);

// How many requests TakeRawRequestHead has taken from the connection on `ssl`.
size_t RequestsTakenOn(const SSL *ssl);

}  // namespace sim
