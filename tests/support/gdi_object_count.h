#pragma once
// The number of GDI objects a process holds, for leak checks: what
// GetGuiResources says on Windows; under Wine, which counts nothing there,
// what the process's own GDI handle table holds. -1 when neither can be read.
#include <windows.h>

#include <map>
#include <string>

long GdiObjectCount(HANDLE process);

// The objects of the process's GDI handle table by kind ("dc", "bitmap",
// "font", "brush", "pen", "region", ...; a kind without a name as "type N"),
// to tell what a growth is made of. Empty when the table cannot be read
// (on Windows, whose table is not in the process).
std::map<std::string, long> GdiObjectsByKind(HANDLE process);
