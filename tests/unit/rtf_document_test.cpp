// The RTF document of a view's runs: the tables of faces and colours, the
// three characters RTF reserves, every other non-ASCII character as its
// UTF-16 units, line breaks as paragraph ends, emoji in the emoji face, and
// bytes that begin no character. Narrow literals are GB18030.
#include "text/rtf_document.h"

#include <gtest/gtest.h>

namespace {

const std::string kHead = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl";

// The body of a document: what follows its colour table.
std::string Body(const std::string& document) {
    const std::size_t at = document.find("}\n");
    return at == std::string::npos ? document : document.substr(at + 2);
}

TEST(RtfDocument, TablesHoldEachFaceAndColourOnce) {
    const std::string document = RtfDocument({{"a", 0x0000FF, 200, "宋体"},
                                              {"b", 0x505050, 220, "宋体"},
                                              {"c", 0x0000FF, 200, "Arial"}},
                                             "");
    EXPECT_EQ(document, kHead + "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset134 Arial;}}"
                                "{\\colortbl;\\red255\\green0\\blue0;\\red80\\green80\\blue80;}\n"
                                "\\cf1\\fs20\\f0 a\\cf2\\fs22\\f0 b\\cf1\\fs20\\f1 c}");
    EXPECT_EQ(RtfDocument({}, ""), "");
    // A name's ';' would end its entry.
    EXPECT_NE(RtfDocument({{"a", 0, 200, "x;y"}}, "").find("\\fcharset134 x\\'3by;}"), std::string::npos);
}

TEST(RtfDocument, TextIsWrittenSoThatAnyReaderGetsTheSameCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::string body;
    };
    const Case cases[] = {
        {"reserved characters", "\\{a}", "\\\\\\{a\\}"},
        {"tab", "a\tb", "a\\tab b"},
        {"line breaks: CR LF, lone LF, lone CR", "a\r\nb\nc\rd\r\n", "a\\par\nb\\par\nc\\par\nd\\par\n"},
        {"GBK characters as signed UTF-16 units", "你好", "\\u20320?\\u22909?"},
        {"a four-byte form beyond the BMP as a surrogate pair", "\x95\x32\x82\x36", "\\u-10176?\\u-9216?"},
        {"a four-byte form in the BMP", "\x81\x30\x84\x38", "\\u169?"},  // ©
        {"bytes that begin no character", "a\xFF" "b\x81", "a?b?"},
        {"control characters", std::string("a\x01\x7F", 3), "a\\u1?\\u127?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(RtfDocument({{c.text, 0, 220, "F"}}, "")), "\\cf1\\fs22\\f0 " + c.body + "}") << c.name;
    }
}

TEST(RtfDocument, EmojiGoInTheEmojiFaceWhereThereIsOne) {
    const std::string text = "好😀👍🏽a";  // 👍🏽: one picture, its skin tone in the same run
    const std::string document = RtfDocument({{text, 0, 200, "宋体"}}, "Symbola");
    // Asked for in GB2312, which it lacks, the emoji face would give way to a CJK face's boxes.
    EXPECT_NE(document.find("{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset0 Symbola;}}"),
              std::string::npos)
        << document;
    EXPECT_EQ(Body(document),
              "\\cf1\\fs20\\f0 \\u22909?\\f1 \\u-10179?\\u-8704?\\u-10179?\\u-9139?\\u-10180?\\u-8195?\\f0 a}");
    EXPECT_EQ(Body(RtfDocument({{text, 0, 200, "宋体"}}, "")),
              "\\cf1\\fs20\\f0 \\u22909?\\f0 \\u-10179?\\u-8704?\\u-10179?\\u-9139?\\u-10180?\\u-8195?\\f0 a}");
}


// Parts for a control to take one at a time: cut only right after a line
// end, each part at most so many line ends, every byte and format kept.
TEST(RtfDocument, RunsGoInPartsCutAfterLineEnds) {
    const RtfRun header{"h\r\n", 1, 200, "宋体"};
    struct Case {
        const char* name;
        std::vector<RtfRun> runs;
        std::size_t lines;
        std::string parts;  // each run as text@colour, the parts' runs joined by "|", the parts by "/"
    };
    const Case cases[] = {
        {"no runs", {}, 2, ""},
        {"fits in one", {header, {"  a\r\nb\r\n", 2, 220, "宋体"}}, 3, "h\r\n@1|  a\r\nb\r\n@2"},
        {"a run cut", {header, {"  a\r\nb\r\nc\r\nd", 2, 220, "宋体"}}, 2, "h\r\n@1|  a\r\n@2/b\r\nc\r\n@2/d@2"},
        {"cut at a run's end", {header, {"x\r\n", 2, 220, "宋体"}, header}, 2, "h\r\n@1|x\r\n@2/h\r\n@1"},
        {"lone CR and LF", {{"a\rb\nc\r\n", 3, 200, "宋体"}}, 1, "a\r@3/b\n@3/c\r\n@3"},
        {"a long line stays whole", {{std::string(5000, 'x'), 3, 200, "宋体"}}, 1, std::string(5000, 'x') + "@3"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::vector<RtfRun>& part : RunsInParts(c.runs, c.lines)) {
            EXPECT_FALSE(part.empty()) << c.name;
            shown += shown.empty() ? "" : "/";
            for (std::size_t i = 0; i < part.size(); ++i) {
                EXPECT_EQ(part[i].heightTwips, part[i].colour == 2 ? 220 : 200) << c.name;
                shown += (i > 0 ? "|" : "") + part[i].text + "@" + std::to_string(part[i].colour);
            }
        }
        EXPECT_EQ(shown, c.parts) << c.name;
    }
}

}  // namespace
