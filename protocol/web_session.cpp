#include "protocol/web_session.h"

#include <utility>

CWebSession::CWebSession(std::unique_ptr<HttpTransport> session) : internetSession(std::move(session)) {}

SyncKeys CWebSession::ReadSyncKeys() const {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    return syncKeys_;
}

void CWebSession::StoreSyncKey(int number, const std::string& value) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    switch (number) {
        case 1: syncKeys_.key1 = value; break;
        case 2: syncKeys_.key2 = value; break;
        case 3: syncKeys_.key3 = value; break;
        default: break;
    }
}

void CWebSession::StoreSyncKeys(const std::vector<std::string>& values) {
    std::lock_guard<std::mutex> guard(syncKeyLock_);
    std::string* keys[] = {&syncKeys_.key1, &syncKeys_.key2, &syncKeys_.key3};
    for (std::size_t i = 0; i < values.size() && i < 3; ++i) {
        *keys[i] = values[i];
    }
}
