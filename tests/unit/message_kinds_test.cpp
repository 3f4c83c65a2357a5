#include "service/message_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, EachKindShowsItsTextOrMarkerAndStatusKindsNothing) {
    const std::string raw = "<msg><img aeskey=\"8a1f\" cdnthumburl=\"3057\" length=\"20938\"/></msg>";
    const std::pair<int, std::optional<std::string>> cases[] = {
        {1, raw},  // a text is its content, whatever it holds
        {3, std::string("[图片]")},
        {34, std::string("[语音]")},
        {42, std::string("[名片]")},
        {43, std::string("[视频]")},
        {62, std::string("[视频]")},
        {47, std::string("[表情]")},
        {48, std::string("[位置]")},
        {49, std::string("[链接]")},
        {10000, raw},
        {51, std::nullopt},
        {10002, std::nullopt},
        {0, std::nullopt},  // a type that could not be read
        {2, std::nullopt},
        {9999, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.first, raw), c.second) << c.first;
    }
    EXPECT_EQ(ShownText(1, ""), std::string()) << "an empty text is still a text";
}

}  // namespace
