#pragma once
// Sync answers laid out as the service writes them: one key per line,
// "BaseResponse" first, the message list, then the SyncKey object (with the
// fourth key the service adds).
#include <string>
#include <vector>

#include "service/web_session.h"

// Keys 1, 2, 3 ... with these values.
inline SyncKeys NumberedKeys(const std::vector<std::string>& values) {
    SyncKeys keys;
    for (std::size_t i = 0; i < values.size(); ++i) {
        keys.list.push_back({std::to_string(i + 1), values[i]});
    }
    return keys;
}

// "key=val key=val ...", to compare keys in one line.
inline std::string KeysText(const SyncKeys& keys) {
    std::string text;
    for (const SyncKeys::Pair& pair : keys.list) {
        text += (text.empty() ? "" : " ") + pair.key + "=" + pair.val;
    }
    return text;
}

inline std::string SyncMessage(const std::string& id, const std::string& from, const std::string& content,
                               const std::string& type = "1") {
    return "{\n\"MsgId\": \"" + id + "\",\n\"FromUserName\": \"" + from + "\",\n\"ToUserName\": \"@me\",\n"
           "\"MsgType\": " + type + ",\n\"Content\": \"" + content + "\",\n\"Status\": 3\n}";
}

inline std::string SyncKeyObject(long k1, long k2, long k3) {
    auto pair = [](int key, long val) {
        return "{\n\"Key\": " + std::to_string(key) + ",\n\"Val\": " + std::to_string(val) + "\n}";
    };
    return "\"SyncKey\": {\n\"Count\": 4,\n\"List\": [\n" + pair(1, k1) + ",\n" + pair(2, k2) + ",\n" + pair(3, k3) +
           ",\n" + pair(1000, k3 + 1000) + "\n]\n}";
}

// `messages`: message objects separated by commas (or nothing).
inline std::string SyncAnswer(const std::string& messages, long k1, long k2, long k3, int ret = 0) {
    return "{\n\"BaseResponse\": {\n\"Ret\": " + std::to_string(ret) + ",\n\"ErrMsg\": \"\"\n},\n\"AddMsgList\": [\n" +
           messages + "\n],\n" + SyncKeyObject(k1, k2, k3) + ",\n\"SKey\": \"@crypt_1\"\n}\n";
}
