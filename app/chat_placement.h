#pragma once
// Where a new chat window goes while others are open: one step right of and
// below the last one opened, so that none lies exactly over another; back at
// the centre where that step would leave the screen's work area.
#include <windows.h>

constexpr int kChatCascadeStep = 24;  // pixels at 96 DPI

// `centred`: the new window's rectangle as its template centres it.
POINT NextChatWindowPlace(POINT lastOpened, const RECT& centred, const RECT& workArea);
