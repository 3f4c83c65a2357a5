#pragma once
// A rich text (RTF) document of coloured runs of the program's text, for a
// rich edit to take in one stream instead of one insertion per run. Every
// character is written as its UTF-16 units (\uN, two for a character beyond
// the BMP), so the document reads the same on any code page; a line break
// (CR LF, a lone CR or a lone LF) is a paragraph end, one position in the
// control as an inserted line break is.
#include <cstdint>
#include <string>
#include <vector>

struct RtfRun {
    std::string text;          // GB18030; a byte that begins no character is written as "?"
    std::uint32_t colour = 0;  // 0x00BBGGRR, as COLORREF holds it
    int heightTwips = 0;       // written in half points, rounded down
    std::string face;          // GBK: written in the bytes of code page 936
};

// The document of the runs, in order. Emoji are put in `emojiFace` (when not
// empty; an ASCII name, as the systems' emoji faces have) in the ANSI
// character set, so that the face is taken whatever it covers, and every
// other character in its run's face. Never fails; no runs give an empty document.
std::string RtfDocument(const std::vector<RtfRun>& runs, const std::string& emojiFace);

// The runs cut into parts of at most `lines` line ends each, in order, for a
// control to take one part at a time: a run is cut right after a line end
// (CR LF, a lone CR or a lone LF, as the document counts them). No part is
// empty; no runs give none.
std::vector<std::vector<RtfRun>> RunsInParts(const std::vector<RtfRun>& runs, std::size_t lines);
