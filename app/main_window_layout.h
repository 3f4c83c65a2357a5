#pragma once
// The main window's figures in pixels at 96 DPI; ScalePx (ui/dpi.h) gives
// them at the system's.
#include "res/resource.h"

namespace main_layout {

constexpr int kWidth = 260;          // the whole window after the login
constexpr int kHeight = 500;
constexpr int kCorner = 4;           // the cut-off corners of its shape
constexpr int kTopBand = 100;        // own head image, nickname, signature, buttons; the list below it
constexpr int kSearchEntry = 22;     // the search entry's height, between the band and the list
constexpr int kRightEdgeGap = 310;   // from the desktop's right edge to the window's left edge
constexpr int kTop = 100;            // screen y of the window (higher where the work area is too short for it)
constexpr int kSlideStep = 10;       // the loading window's slide away, per step

// The top band's controls, in pixels like the band itself (the template's
// dialog units follow the dialog font, which would move them against it).
struct BandRect {
    int id, x, y, width, height;
};
constexpr BandRect kBandControls[] = {
    {IDC_NICKNAME, 102, 4, 86, 28},
    {IDC_SIGNATURE, 110, 36, 146, 60},  // up to four lines
    {IDC_MINIMIZE, 190, 0, 32, 32},
    {IDC_CLOSE, 224, 0, 32, 32},
};

}  // namespace main_layout
