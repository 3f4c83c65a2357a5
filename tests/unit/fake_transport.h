#pragma once
// An in-memory internet session for the core's tests: it records every
// request and answers from a script; a request can be made to fail.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "service/web_session.h"

struct RecordedRequest {
    std::string method;  // "GET", "OPEN" or "POST"
    std::string url;     // GET and OPEN
    TransferKind kind = TransferKind::Text;
    std::string host, path, headers, body;  // POST
};

struct ScriptedAnswer {
    bool made = true;  // false: the request could not be made
    std::string body;
    int timesSent = 1;  // how often a POST went out, as the platform tells
};

class FakeTransport : public HttpTransport {
public:
    std::vector<RecordedRequest> requests;
    // Answers in order; when it is empty, `otherwise` answers (an empty body by default).
    std::deque<ScriptedAnswer> script;
    std::function<ScriptedAnswer(const RecordedRequest&)> otherwise;
    std::function<void(const RecordedRequest&)> observe;  // called as each request starts
    std::string cookies;  // what GetCookie returns
    std::map<std::string, std::string> redirects;  // what Open finds a URL redirecting to
    std::vector<std::string> cookieUrls;

    void Answer(const std::string& body) { script.push_back({true, body}); }
    void Fail() { script.push_back({false, std::string()}); }

    bool Get(const std::string& url, TransferKind kind, std::string& body) override {
        RecordedRequest r;
        r.method = "GET";
        r.url = url;
        r.kind = kind;
        return Reply(r, body);
    }
    bool Open(const std::string& url, std::string& location) override {
        RecordedRequest r;
        r.method = "OPEN";
        r.url = url;
        std::string ignored;
        const auto next = redirects.find(url);
        location = next == redirects.end() ? std::string() : next->second;
        const bool made = Reply(r, ignored);
        if (!made) {
            location.clear();
        }
        return made;
    }
    std::string GetCookie(const std::string& url) override {
        cookieUrls.push_back(url);
        return cookies;
    }
    bool Post(const std::string& host, const std::string& objectPath, const std::string& headers,
              const std::string& body, std::string& answer) override {
        RecordedRequest r;
        r.method = "POST";
        r.host = host;
        r.path = objectPath;
        r.headers = headers;
        r.body = body;
        return Reply(r, answer);
    }
    bool PostCountingSends(const std::string& host, const std::string& objectPath, const std::string& headers,
                           const std::string& body, std::string& answer, int& timesSent,
                           const BytesArrived& arrived = nullptr) override {
        lastTimesSent_ = 1;
        Arrived() = arrived;
        const bool made = Post(host, objectPath, headers, body, answer);
        Arrived() = nullptr;
        timesSent = lastTimesSent_;
        return made;
    }
    void Close() override {}

    // Within an answer of `otherwise` or `observe`: tells the request's
    // watcher that bytes of the answer have come.
    static void BytesCame() {
        if (Arrived()) {
            Arrived()();
        }
    }

private:
    // Of the request that this thread is making.
    static BytesArrived& Arrived() {
        static thread_local BytesArrived arrived;
        return arrived;
    }
    int lastTimesSent_ = 1;

    bool Reply(const RecordedRequest& r, std::string& body) {
        requests.push_back(r);
        if (observe) {
            observe(r);
        }
        ScriptedAnswer a;
        if (!script.empty()) {
            a = script.front();
            script.pop_front();
        } else if (otherwise) {
            a = otherwise(r);
        }
        body = a.made ? a.body : std::string();
        lastTimesSent_ = a.timesSent;
        return a.made;
    }
};

// A session over a fake transport that the test keeps a hand on.
struct FakeSession {
    FakeTransport* fake;
    CWebSession session;

    FakeSession() : FakeSession(std::make_unique<FakeTransport>()) {}

private:
    explicit FakeSession(std::unique_ptr<FakeTransport> t) : fake(t.get()), session(std::move(t)) {}
};
