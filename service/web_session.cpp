#include "service/web_session.h"

#include <utility>

CWebSession::CWebSession(std::unique_ptr<HttpTransport> session) : internetSession(std::move(session)) {}

void CWebSession::BeginLogin(const std::vector<std::string>& keys) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    ++login_;
    loggedIn_ = true;
    StoreSyncKeysLocked(keys);
}

void CWebSession::EndLogin() {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    loggedIn_ = false;
    uuid.clear();
    sid.clear();
}

LoginIdentity CWebSession::CurrentLogin() const {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    if (!loggedIn_) {
        return {};  // the login threads may be writing the strings
    }
    return {login_, uin, sid, userName, nickName};
}

bool CWebSession::LoginIsCurrent(unsigned login) const {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    return loggedIn_ && login == login_;
}

SyncKeys CWebSession::ReadSyncKeys() const {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    return syncKeys_;
}

bool CWebSession::StoreSyncKeys(unsigned login, const std::vector<std::string>& values) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    if (!loggedIn_ || login != login_) {
        return false;  // the keys of an ended login would move the next login's
    }
    StoreSyncKeysLocked(values);
    return true;
}

void CWebSession::StoreSyncKeysLocked(const std::vector<std::string>& values) {
    std::string* keys[] = {&syncKeys_.key1, &syncKeys_.key2, &syncKeys_.key3};
    for (std::size_t i = 0; i < values.size() && i < 3; ++i) {
        *keys[i] = values[i];
    }
}
