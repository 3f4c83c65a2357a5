#pragma once
// The number of GDI objects a process holds, for leak checks: what
// GetGuiResources says on Windows; under Wine, which counts nothing there,
// what the process's own GDI handle table holds. -1 when neither can be read.
#include <windows.h>

long GdiObjectCount(HANDLE process);
