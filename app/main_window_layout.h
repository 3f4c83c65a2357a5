#pragma once
// The main window's figures in pixels at 96 DPI; ScalePx (ui/dpi.h) gives
// them at the system's.
namespace main_layout {

constexpr int kWidth = 260;          // the whole window after the login
constexpr int kHeight = 500;
constexpr int kCorner = 4;           // the cut-off corners of its shape
constexpr int kTopBand = 100;        // own head image, nickname, signature, buttons; the list below it
constexpr int kRightEdgeGap = 310;   // from the desktop's right edge to the window's left edge
constexpr int kTop = 100;            // screen y of the window
constexpr int kSlideStep = 10;       // the loading window's slide away, per step

}  // namespace main_layout
