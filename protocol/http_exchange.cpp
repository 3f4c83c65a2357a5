#include "protocol/http_exchange.h"

#include "protocol/file_io.h"

bool HttpGet(CWebSession& session, const std::string& url, TransferKind kind, std::string& answer) {
    answer.clear();
    if (!session.internetSession) {
        return false;
    }
    return session.internetSession->Get(url, kind, answer);
}

bool HttpGetToFile(CWebSession& session, const std::string& url, TransferKind kind,
                   const std::string& path) {
    if (!WriteWholeFile(path, std::string())) {
        return false;
    }
    std::string body;
    if (!HttpGet(session, url, kind, body)) {
        return false;
    }
    return body.empty() || WriteWholeFile(path, body);
}

bool HttpPost(CWebSession& session, const std::string& host, const std::string& objectPath,
              const std::string& headers, const std::string& body, std::string& answer) {
    answer.clear();
    if (!session.internetSession) {
        return false;
    }
    return session.internetSession->Post(host, objectPath, headers, body, answer);
}
