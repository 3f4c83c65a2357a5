#include "platform/text_conversion.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(TextConversionWin32, ActiveCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }

TEST(TextConversionWin32, SecretBothWays) {
    std::string text = u8"保密";
    Utf8ToLocal(text);
    EXPECT_EQ(text, "\xB1\xA3\xC3\xDC");
    LocalToUtf8(text);
    EXPECT_EQ(text, u8"保密");
}
