#pragma once
// The cookies of one login session, kept by the program itself: what the
// service's answers set, and the Cookie value each later request carries.
// Not thread-safe; its owner guards it. Ports do not count: the service's
// ports on one host share their cookies.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

class CookieJar {
public:
    // At most this many cookies are kept; a new one beyond it drops the oldest.
    static constexpr std::size_t kMostCookies = 100;
    // Name and value together; a longer cookie is refused.
    static constexpr std::size_t kMostCookieBytes = 4096;

    // Takes one Set-Cookie value that `host` ("name" or "name:port")
    // answered to a request for `target` (path and query) at time `now`,
    // over TLS when `secure`. A cookie without "name=", for another host's
    // domain, or too long is left out; one that has expired removes the
    // cookie it names. An answer in the clear can neither set a Secure
    // cookie nor replace or remove one: anybody on the way could have
    // written it.
    void Take(const std::string& host, const std::string& target, const std::string& setCookie,
              std::time_t now, bool secure);

    // The Cookie value for a request to `host` and `target` at `now`, over
    // TLS when `secure` (a Secure cookie is never sent in the clear):
    // "name=value; name=value", longer paths first, otherwise in the order
    // they were first set; empty when none applies.
    std::string HeaderFor(const std::string& host, const std::string& target, std::time_t now,
                          bool secure) const;

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;  // lower case, without a port
        bool hostOnly = true;
        bool secureOnly = false;  // sent over TLS only
        std::string path;
        std::time_t expires = 0;  // 0: for the session
    };

    std::vector<Cookie> m_cookies;  // in the order they were first set
};

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", also with "-" between day,
// month and year, or a two-digit year) as seconds since 1970; false when it
// is not one.
bool ParseCookieDate(const std::string& text, std::time_t& when);
