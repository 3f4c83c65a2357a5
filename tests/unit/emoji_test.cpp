// Which characters take the emoji font.
#include "text/emoji.h"

#include <gtest/gtest.h>

TEST(Emoji, PicturesAndTheirJoinersButNotWhatTextFontsHold) {
    struct Case {
        char32_t codePoint;
        bool emoji;
    };
    const Case cases[] = {
        {U'🐱', true},  {U'😀', true}, {U'👍', true}, {0x1F3FD, true} /* skin tone */,
        {U'☀', true},   {0xFE0F, true}, {0x200D, true}, {U'⭐', true}, {0xE0067, true} /* tag */,
        {U'★', false},  {U'♀', false}, {U'中', false}, {U'𠀀', false}, {U'a', false}, {U'©', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEmojiCodePoint(c.codePoint), c.emoji) << std::hex << uint32_t(c.codePoint);
    }
}
