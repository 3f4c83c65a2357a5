#include "service/web_session.h"

#include <utility>

CWebSession::CWebSession(std::unique_ptr<HttpTransport> session) : internetSession(std::move(session)) {}

std::string SyncKeys::Val(const std::string& key) const {
    for (const Pair& pair : list) {
        if (pair.key == key) {
            return pair.val;
        }
    }
    return {};
}

void CWebSession::BeginLogin(const SyncKeys& keys) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    ++login_;
    loggedIn_ = true;
    syncKey_ = keys;
    syncCheckKey_ = keys;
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
    return syncKey_;
}

SyncKeys CWebSession::ReadSyncCheckKeys() const {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    return syncCheckKey_;
}

bool CWebSession::StoreSyncKeys(unsigned login, const SyncKeys& syncKey, const SyncKeys& syncCheckKey) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    if (!loggedIn_ || login != login_) {
        return false;  // the keys of an ended login would move the next login's
    }
    syncKey_ = syncKey;
    syncCheckKey_ = syncCheckKey;
    return true;
}
