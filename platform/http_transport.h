#pragma once
// The seam between the protocol core and the HTTP client of the platform.
// One object is the program's one internet session: every request of a run
// goes through it, and its cookie store carries the login from the first
// request to the last.
#include <chrono>
#include <memory>
#include <string>

enum class TransferKind { Text, Binary };

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // GET an https URL, never answered from a cache, with no header lines of
    // our own. The whole body lands in `body` (emptied first). False when the
    // request could not be made at all (no connection, refused, broken, timed
    // out); `body` is then empty.
    virtual bool Get(const std::string& url, TransferKind kind, std::string& body) = 0;

    // GET an URL without reading its body; `answerUrl` receives the URL that
    // the answer came from (after redirects). Cookies the answer sets are kept.
    virtual bool Open(const std::string& url, std::string& answerUrl) = 0;

    // Every cookie the session holds for `url`, as "name=value; name=value".
    virtual std::string GetCookie(const std::string& url) = 0;

    // POST over TLS to `host` ("host" or "host:port"; port 443 unless named)
    // with exactly the given header text and body. False when the request
    // could not be made; `answer` is then empty.
    virtual bool Post(const std::string& host, const std::string& objectPath,
                      const std::string& headers, const std::string& body,
                      std::string& answer) = 0;

    // Closes the session: requests in flight on other threads are broken off
    // and every later request fails.
    virtual void Close() = 0;
};

// The platform's internet session (WinInet on Windows). An answer that has
// not come within the timeout (60 s by default: long polls are held 25-30 s)
// breaks the request off.
std::unique_ptr<HttpTransport> CreateInternetSession();
std::unique_ptr<HttpTransport> CreateInternetSession(std::chrono::milliseconds answerTimeout);
