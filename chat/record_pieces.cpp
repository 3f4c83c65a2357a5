/*
 * Turns a history record into the coloured runs a chat view shows, and counts the positions those
 * runs take. Both counts are taken from RecordPieces itself, so a change to the indent or line
 * breaks there carries over to them.
 */
#include "chat/record_pieces.h"

#include <windows.h>

#include "history/chat_history.h"
#include "search/text_match.h"

namespace {

// How the two pieces of a record look: header and content, own and incoming.
const COLORREF kOwnHeader = RGB(0, 0, 255);
const COLORREF kOwnContent = RGB(80, 80, 80);
const COLORREF kIncomingHeader = RGB(255, 0, 0);
const COLORREF kIncomingContent = RGB(0, 0, 0);
const COLORREF kMentionContent = RGB(192, 0, 128);
const int kHeaderTwips = 200;
const int kContentTwips = 220;
const char kFace[] = "宋体";
const char kIndent[] = "  ";

// Counts the folded text and not the bytes: a common Chinese character is several bytes in the
// string but one position in the view.
long Positions(const std::string& text) {
    FoldedText folded;
    FoldText(text, folded);
    return long(folded.shown.size());
}

}  // namespace

std::vector<RtfRun> RecordPieces(bool own, const std::string& header, const std::string& text, bool mention) {
    // Own comes before mention: an own record never gets the mention colour.
    const COLORREF content = own ? kOwnContent : mention ? kMentionContent : kIncomingContent;
    return {{header + "\r\n", own ? kOwnHeader : kIncomingHeader, kHeaderTwips, kFace},
            {kIndent + text + "\r\n", content, kContentTwips, kFace}};
}

RtfRun ViewNoteLine(const std::string& text, std::uint32_t colour) {
    return {text + "\r\n", colour, kContentTwips, kFace};
}

// Header "Bob" and text "hi" take 3 + 1 and 2 + 2 + 1 positions, 9 in all. The mention flag can
// stay at its default, since it changes a colour and no length.
long RecordViewLength(const ChatRecord& record) {
    long length = 0;
    for (const RtfRun& piece : RecordPieces(record.own, record.header, record.text)) {
        length += Positions(piece.text);
    }
    return length;
}

// The first piece does not depend on the text, so an empty one will do. With header "Bob" the text
// begins at 4 + 2 = 6.
long RecordTextStart(const ChatRecord& record) {
    return Positions(RecordPieces(record.own, record.header, std::string()).front().text) + Positions(kIndent);
}
