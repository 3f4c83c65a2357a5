#include "text/rtf_document.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/emoji.h"
#include "text/gb18030.h"

namespace {

const int kAnsiCharset = 0;
const int kGb2312Charset = 134;

// Table entries are found by value; the tables stay small (a view uses a
// handful of faces and colours).
template <class T>
std::size_t IndexOf(std::vector<T>& table, const T& value) {
    const auto at = std::find(table.begin(), table.end(), value);
    if (at != table.end()) {
        return std::size_t(at - table.begin());
    }
    table.push_back(value);
    return table.size() - 1;
}

// One UTF-16 unit as RTF: ASCII as itself (the three special ones escaped),
// everything else as a signed \u with "?" for readers without Unicode.
void AppendUnit(std::string& out, char16_t unit) {
    if (unit == '\\' || unit == '{' || unit == '}') {
        out += '\\';
        out += char(unit);
    } else if (unit == '\t') {
        out += "\\tab ";
    } else if (unit >= 0x20 && unit < 0x7F) {
        out += char(unit);
    } else {
        out += "\\u" + std::to_string(std::int16_t(unit)) + "?";
    }
}

// The text of a run with its line breaks as paragraph ends.
void AppendText(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            out += "\\par\n";
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            AppendUnit(out, text[i]);
        }
    }
}

// A face name in the bytes of code page 936, which the font table's
// character set names: readers take names only in their character set's
// bytes, not as \u (Wine's reads "?").
void AppendFaceName(std::string& out, const std::string& face) {
    static const char kHex[] = "0123456789abcdef";
    for (const char c : face) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte < 0x20 || c == ';') {  // ';' would end the table's entry
            out += "\\'";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            AppendUnit(out, char16_t(byte));
        }
    }
}

}  // namespace

std::string RtfDocument(const std::vector<RtfRun>& runs, const std::string& emojiFace) {
    if (runs.empty()) {
        return std::string();
    }
    // A face goes in the table with the character set it is read in: the
    // text's faces with GB2312's, which is what the view's text is and the
    // code page of their names; the emoji face with ANSI's, since a font
    // mapper that is asked for GB2312 in a face without it takes another
    // face (a CJK one, whose boxes stand in for every emoji).
    std::vector<std::pair<std::string, int>> faces;
    std::vector<std::uint32_t> colours;
    std::string body;
    for (const RtfRun& run : runs) {
        const std::u16string text = Gb18030ToUtf16(run.text);
        const std::size_t colour = IndexOf(colours, run.colour);
        body += "\\cf" + std::to_string(colour + 1) + "\\fs" + std::to_string(run.heightTwips / 10);
        for (const TextRun& piece : SplitEmojiRuns(std::u16string_view(text))) {
            const bool inEmojiFace = piece.emoji && !emojiFace.empty();
            const std::pair<std::string, int> face =
                inEmojiFace ? std::make_pair(emojiFace, kAnsiCharset) : std::make_pair(run.face, kGb2312Charset);
            body += "\\f" + std::to_string(IndexOf(faces, face)) + " ";
            AppendText(body, std::u16string_view(text).substr(piece.begin, piece.end - piece.begin));
        }
    }
    std::string document = "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        document += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(faces[i].second) + " ";
        AppendFaceName(document, faces[i].first);
        document += ";}";
    }
    document += "}{\\colortbl;";
    for (const std::uint32_t colour : colours) {
        document += "\\red" + std::to_string(colour & 0xFF) + "\\green" + std::to_string((colour >> 8) & 0xFF) +
                    "\\blue" + std::to_string((colour >> 16) & 0xFF) + ";";
    }
    document += "}\n" + body + "}";
    return document;
}

std::vector<std::vector<RtfRun>> RunsInParts(const std::vector<RtfRun>& runs, std::size_t lines) {
    std::vector<std::vector<RtfRun>> parts(1);
    std::size_t inPart = 0;  // line ends in the last part
    for (const RtfRun& run : runs) {
        const std::string& text = run.text;
        std::size_t from = 0;  // the run's bytes not yet in a part
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                continue;
            }
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            if (++inPart == lines) {
                parts.back().push_back(run);
                parts.back().back().text = text.substr(from, i + 1 - from);
                parts.emplace_back();
                inPart = 0;
                from = i + 1;
            }
        }
        if (from < text.size()) {
            parts.back().push_back(run);
            parts.back().back().text = text.substr(from);
        }
    }
    if (parts.back().empty()) {
        parts.pop_back();
    }
    return parts;
}
