#pragma once
// Display scaling. The manifest declares the program aware of the system DPI,
// so Windows does not stretch its windows: every figure the program gives in
// pixels is scaled here by the system DPI / 96. Dialog templates are in dialog
// units and scale by themselves. At 96 DPI every figure stays as it is.
#include <windows.h>

// The screen's LOGPIXELSX, read once: the application asks at start, and the
// system DPI does not change while a program runs.
int SystemDpi();

// px at the system DPI, rounded to the nearest pixel.
int ScalePx(int px);
