// The bytes of each request exactly as the client sent them. The HTTP library
// parses the request line and headers into a sorted map, which loses their
// order and spelling; this tap keeps a copy of the decrypted bytes of every
// server-side TLS connection so that the request log can show them raw.
#pragma once
#include <cstddef>
#include <string>

typedef struct ssl_st SSL;

namespace sim {

// The raw request line and header lines of the next request read on `ssl`
// (up to and including the blank line), dropping `bodyLength` body bytes that
// follow them. Empty when nothing was recorded.
std::string TakeRawRequestHead(const SSL *ssl, size_t bodyLength);

}  // namespace sim
