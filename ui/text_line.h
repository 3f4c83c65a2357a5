#pragma once
// One line of the program's text that the program draws itself (the contact
// list's names): left in a rectangle, cut with "..." where it does not fit,
// and its emoji drawn in the emoji font (ui/emoji_font.h). GDI's own font
// linking does not reach characters beyond the BMP everywhere (Wine's draws
// a box per UTF-16 unit), and where it does, the emoji font is the face with
// their glyphs. A text without emoji is drawn by DrawTextW alone.
#include <windows.h>

#include <string>

enum class LineAlign { Top, Middle, Bottom };

// Draws `text` (GB18030) in the device context's font and colours, as
// DrawTextW with DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS and
// DT_TOP, DT_VCENTER or DT_BOTTOM does, clipped to `rect`. Every character is
// drawn as it is ("&" too). Emoji share the text's baseline; the line is cut
// only between characters and never inside an emoji sequence.
void DrawTextLine(HDC dc, const std::string& text, const RECT& rect, LineAlign align);
