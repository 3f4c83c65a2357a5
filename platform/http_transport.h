#pragma once
// The seam between the protocol core and the HTTP client of the platform.
// One object is the program's one internet session: every request of a run
// goes through it, and its cookie store carries the login from the first
// request to the last.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

enum class TransferKind { Text, Binary };

// Called on the request's own thread whenever bytes of its answer have come.
using BytesArrived = std::function<void()>;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // GET an https URL, never answered from a cache nor stored in one, with
    // no header lines of our own. The whole body lands in `body` (emptied
    // first). False when the request could not be made at all (no
    // connection, refused, broken, timed out) or its answer is not whole or
    // larger than 64 MiB; `body` is then empty. An answer is whole when its
    // announced length is met, its chunked body has ended, or, with neither,
    // its connection ended cleanly.
    virtual bool Get(const std::string& url, TransferKind kind, std::string& body) = 0;

    // GET an URL without following a redirect and without reading its body;
    // `location` receives the absolute URL that a redirect answer (3xx with
    // a Location) points to, and is empty for any other answer. Cookies the
    // answer sets are kept.
    virtual bool Open(const std::string& url, std::string& location) = 0;

    // Every cookie the session holds for `url`, as "name=value; name=value".
    virtual std::string GetCookie(const std::string& url) = 0;

    // POST over TLS to `host` ("host" or "host:port"; port 443 unless named)
    // with exactly the given header text and body. False, with `answer`
    // empty, as for Get.
    virtual bool Post(const std::string& host, const std::string& objectPath,
                      const std::string& headers, const std::string& body,
                      std::string& answer) = 0;

    // Post, also telling how many times the request went out. A kept-alive
    // connection that closes without an answer makes WinInet send the
    // request again on another one (Wine goes on through every connection it
    // keeps to that server), and the service sees each of them; a caller that
    // paces its requests counts them all. A platform that never sends a
    // request again says 1. `arrived`, when given, is told of the answer's
    // bytes as they come, so that a caller can tell a slow answer from a
    // silent one.
    virtual bool PostCountingSends(const std::string& host, const std::string& objectPath,
                                   const std::string& headers, const std::string& body,
                                   std::string& answer, int& timesSent, const BytesArrived& arrived = nullptr) {
        timesSent = 1;
        const bool ok = Post(host, objectPath, headers, body, answer);
        if (ok && arrived) {
            arrived();
        }
        return ok;
    }

    // Closes the session: requests in flight on other threads are broken off
    // and every later request fails.
    virtual void Close() = 0;
};

// The platform's internet session (WinInet on Windows). An answer that has
// not come within the timeout (60 s by default: long polls are held 25-30 s)
// breaks the request off; one larger than the limit (64 MiB by default)
// fails.
std::unique_ptr<HttpTransport> CreateInternetSession();
std::unique_ptr<HttpTransport> CreateInternetSession(std::chrono::milliseconds answerTimeout,
                                                     std::size_t mostAnswerBytes = 64u * 1024 * 1024);
