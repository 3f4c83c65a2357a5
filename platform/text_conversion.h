#pragma once
// Conversion between UTF-8 and the local ANSI code page (936 on the systems
// the program serves). Both work in place, take the text up to its first zero
// character, never fail visibly (characters the target cannot hold become the
// default character) and may be called from any thread.
#include <string>

void Utf8ToLocal(std::string& text);
void LocalToUtf8(std::string& text);
