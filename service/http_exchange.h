#pragma once
// Requests of the program, all through the session's internet session.
// False means the request could not be made (no connection, refused, broken,
// timed out, or the thread's stop signal was raised meanwhile); the
// session's fields are then left as they were.
#include <chrono>
#include <string>

#include "platform/http_transport.h"
#include "service/web_session.h"

// GET an https URL; the whole body lands in `answer`.
bool HttpGet(CWebSession& session, const std::string& url, TransferKind kind, std::string& answer);

// GET an https URL into a file: the file is created or emptied first, then
// receives the body's bytes unchanged. A failed request leaves it empty; a
// stopped thread leaves it alone.
bool HttpGetToFile(CWebSession& session, const std::string& url, TransferKind kind,
                   const std::string& path);

// POST `body` with exactly the header set `headers` to `host` ("host[:port]").
// `timesSent`, when given, receives how many times the request reached the
// wire as far as is known when the call returns: 0 when it was not made (a
// raised stop signal), else at least 1; the platform may have sent it again
// on another connection (see HttpTransport::PostCountingSends).
bool HttpPost(CWebSession& session, const std::string& host, const std::string& objectPath,
              const std::string& headers, const std::string& body, std::string& answer,
              int* timesSent = nullptr);

// HttpPost, but an answer of which no byte has come for `silence` (from the
// start, or since the last bytes) counts as none (false), and the request is
// left to end on its own; an answer that keeps coming is waited for however
// long it takes. The thread's stop signal does not break it off.
bool HttpPostUntilSilent(CWebSession& session, const std::string& host, const std::string& objectPath,
                         const std::string& headers, const std::string& body, std::string& answer,
                         std::chrono::milliseconds silence, int* timesSent = nullptr);

// GET an URL without following a redirect or reading the body; `location`
// receives where a redirect answer points (absolute), or nothing. Cookies
// the answer sets are kept.
bool HttpOpen(CWebSession& session, const std::string& url, std::string& location);
