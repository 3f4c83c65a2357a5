#pragma once
// What Wine's own libraries keep of GDI objects once a process first uses them:
// the driver, a Wine program that is not vesk.exe, uses each feature twice
// and counts its own GDI objects after every use. A feature whose first use
// adds objects and whose second adds none keeps a cache that no program
// can release; one that adds on every use leaks.
#include <string>
#include <vector>

// One JSON object a line: {"use":..., "round":1|2, "gdi":N, "kinds":{...}}
// with the count after that use. The uses: a message box of each icon the
// program shows (error, warning, question), and four threads drawing into
// windows of their own at the same time.
std::vector<std::string> GdiFirstUse();
