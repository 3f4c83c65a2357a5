/*
 * Steps a new chat window diagonally away from the last one placed.
 */
#include "app/chat_placement.h"

#include "ui/dpi.h"

POINT NextChatWindowPlace(POINT lastOpened, const RECT& centred, const RECT& workArea) {
    const int step = ScalePx(kChatCascadeStep);
    const POINT next{lastOpened.x + step, lastOpened.y + step};
    // The whole window must fit: with lastOpened.y 420, step 24 and height 600, the bottom is
    // 1044, too low for a work area ending at 1040.
    const bool inside = next.x >= workArea.left && next.y >= workArea.top &&
                        next.x + (centred.right - centred.left) <= workArea.right &&
                        next.y + (centred.bottom - centred.top) <= workArea.bottom;
    return inside ? next : POINT{centred.left, centred.top};
}
