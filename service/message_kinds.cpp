#include "service/message_kinds.h"

namespace {

struct Kind {
    int msgType;
    const char* marker;  // nullptr: the content itself
};

const Kind kShown[] = {
    {1, nullptr},         // text
    {3, "[图片]"},        // picture
    {34, "[语音]"},       // voice note
    {42, "[名片]"},       // contact card
    {43, "[视频]"},       // video
    {62, "[视频]"},       // short video
    {47, "[表情]"},       // sticker
    {48, "[位置]"},       // location
    {49, "[链接]"},       // link, file or app message
    {10000, nullptr},     // notice from the service
};

}  // namespace

std::optional<std::string> ShownText(int msgType, const std::string& content) {
    for (const Kind& kind : kShown) {
        if (kind.msgType == msgType) {
            return kind.marker != nullptr ? std::string(kind.marker) : content;
        }
    }
    return std::nullopt;  // 51 (status), 10002 (recalled) and every other kind
}
