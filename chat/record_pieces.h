#pragma once
// How a record of a history looks in a chat view: its header, and its text
// indented below it, each in its own colour and size. The view's positions
// are counted from the same pieces: a UTF-16 unit each, a line break one.
#include <cstdint>
#include <string>
#include <vector>

#include "text/rtf_document.h"

struct ChatRecord;

// The two pieces a record is shown as, in order.
// A group's message that mentions the user stands out from the others.
std::vector<RtfRun> RecordPieces(bool own, const std::string& header, const std::string& text, bool mention = false);
// A line of the view that is no record (a note of the window's own), in this colour.
RtfRun ViewNoteLine(const std::string& text, std::uint32_t colour);

// The positions the record takes in the view.
long RecordViewLength(const ChatRecord& record);
// Where the record's text begins, counted from the record's first position.
long RecordTextStart(const ChatRecord& record);
