// The user's choices in the settings file: written beside the endpoints
// without touching their lines, read back as written, and a file of any
// shape read without harm.
#include "files/user_choices.h"

#include <gtest/gtest.h>

#include "files/settings_file.h"
#include "temp_folder.h"

namespace {

TEST(SettingsFile, AValueIsSetInPlaceOrAdded) {
    struct Case {
        const char* what;
        std::string text, expected;
    };
    // A new key goes directly under its section's header, ahead of the lines already there.
    // Section and key are found in either case: "[Choices]" keeps its spelling, while " key=old "
    // is replaced by the whole new line.
    const Case cases[] = {
        {"an empty file gets the section", "", "[choices]\r\nKey = v\r\n"},
        {"another section stays", "[service]\r\nWebHost = h\r\n",
         "[service]\r\nWebHost = h\r\n[choices]\r\nKey = v\r\n"},
        {"a last line without its end", "[service]\nWebHost = h", "[service]\nWebHost = h\r\n[choices]\r\nKey = v\r\n"},
        {"the key's line is written anew", "[Choices]\r\n key=old \r\nOther = 1\r\n",
         "[Choices]\r\nKey = v\r\nOther = 1\r\n"},
        {"the key of another section stays", "[service]\r\nKey = x\r\n[choices]\r\n",
         "[service]\r\nKey = x\r\n[choices]\r\nKey = v\r\n"},
        {"after the section's line", "[choices]\r\nOther = 1\r\n[service]\r\n",
         "[choices]\r\nKey = v\r\nOther = 1\r\n[service]\r\n"},
        {"a comment that looks like the key stays", "[choices]\r\n;Key = c\r\n", "[choices]\r\nKey = v\r\n;Key = c\r\n"},
    };
    for (const Case& c : cases) {
        const std::string text = WithIniValue(c.text, "choices", "Key", "v");
        EXPECT_EQ(text, c.expected) << c.what;
        // Asks for "key" where "Key" was written, so reading must ignore case too. In the row
        // where [service] has a Key of its own, getting "v" and not "x" shows that the section
        // counts.
        EXPECT_EQ(IniValue(text, "choices", "key"), "v") << c.what;
    }
    // A value with a line break would spill into a line of its own, so the text comes back
    // unchanged.
    EXPECT_EQ(WithIniValue("[a]\r\n", "a", "k", "two\r\nlines"), "[a]\r\n");
}

TEST(UserChoices, WrittenBesideTheEndpointsAndReadBack) {
    // Must come before any load or save, which then work in this folder.
    TempProgramFolder folder;
    const std::string endpoints = "; endpoints\r\n[service]\r\nWebHost = 127.0.0.1\r\n";
    folder.Write("vesk.ini", endpoints);
    EXPECT_FALSE(LoadUserChoices().enterSends);  // nothing chosen yet

    UserChoices choices;
    choices.enterSends = true;
    choices.hideNoticeText = true;
    choices.quiet = {"12345", "好友群", "bad/key", ".."};
    ASSERT_TRUE(SaveUserChoices(choices));
    const std::string text = folder.Read("vesk.ini");
    // Compares the first bytes only: the comment, the order and the line ends must survive
    // exactly, and the choices may only follow them.
    EXPECT_EQ(text.compare(0, endpoints.size(), endpoints), 0);
    EXPECT_EQ(IniValue(text, "service", "WebHost"), "127.0.0.1");

    const UserChoices back = LoadUserChoices();
    EXPECT_TRUE(back.enterSends);
    EXPECT_TRUE(back.hideNoticeText);
    EXPECT_EQ(back.quiet, (std::set<std::string>{"12345", "好友群"}));  // keys that name no file are not kept

    // Saving defaults over earlier choices must undo them: a save that wrote only what is switched
    // on would leave the old values to be read back.
    choices = UserChoices{};
    ASSERT_TRUE(SaveUserChoices(choices));
    const UserChoices cleared = LoadUserChoices();
    EXPECT_FALSE(cleared.enterSends);
    EXPECT_TRUE(cleared.quiet.empty());
    EXPECT_FALSE(folder.Exists("vesk.ini.tmp"));
}

TEST(UserChoices, AnythingElseInTheFileIsTheDefault) {
    // These are an empty file, values that are not accepted, keys without an equals sign, and raw
    // bytes. The last needs its length, 9 + 1 + 1 + 1 + 2 = 14, because a string built from the
    // pointer alone would end at the zero byte.
    const std::string texts[] = {"", "[choices]\r\nEnterSends = yes\r\nQuiet = //\r\n",
                                 "[choices]\r\nEnterSends\r\nQuiet\r\n", std::string("[choices]\0\xFF=\r\n", 14)};
    for (const std::string& text : texts) {
        const UserChoices choices = ReadUserChoices(text);
        EXPECT_FALSE(choices.enterSends);
        EXPECT_FALSE(choices.hideNoticeText);
        EXPECT_TRUE(choices.quiet.empty());
    }
}

TEST(UserChoices, WhichEnterSends) {
    struct Case {
        bool enterSends, ctrl, shift, sends;
    };
    // All eight combinations. Shift never sends; without it, Enter sends when exactly one of the
    // setting and Ctrl is on, so Ctrl reverses what plain Enter does.
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, true}, {false, false, true, false},
        {false, true, true, false},   {true, false, false, true}, {true, true, false, false},
        {true, false, true, false},   {true, true, true, false},
    };
    for (const Case& c : cases) {
        UserChoices choices;
        choices.enterSends = c.enterSends;
        EXPECT_EQ(choices.ReturnKeySends(c.ctrl, c.shift), c.sends)
            << "enter sends " << c.enterSends << ", ctrl " << c.ctrl << ", shift " << c.shift;
    }
}

}  // namespace
