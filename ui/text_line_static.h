#pragma once
// A static text of one line drawn by DrawTextLine (ui/text_line.h): emoji in
// the emoji font, "..." where it does not fit. Its template gives it
// SS_OWNERDRAW; it is drawn, as any static, in the font set with WM_SETFONT
// and in the colours and on the brush its parent gives for WM_CTLCOLORSTATIC.
// Its text is set and read as any window's.
#include "ui/static_ctrl.h"

class CTextLineStatic : public CStaticCtrl {
protected:
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
