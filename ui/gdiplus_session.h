#pragma once
// GDI+ is started once per process, on first use, and shut down at exit.
bool EnsureGdiplus();
