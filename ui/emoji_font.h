#pragma once
// The face the system draws emoji with: the first installed of Segoe UI
// Emoji (Windows 8.1 and later), Segoe UI Symbol (Windows 7), Symbola
// (common elsewhere, and in the tests' Wine prefix). Empty when there is none:
// the text's font then draws them as it can. Looked up once.
#include <string>

const std::wstring& EmojiFontFace();
