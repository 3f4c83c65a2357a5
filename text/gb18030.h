#pragma once
// The program's own text is GB18030: byte for byte GBK (code page 936) for
// every character GBK holds, a four-byte form (first byte 0x81-0xFE, second
// 0x30-0x39, third 0x81-0xFE, fourth 0x30-0x39) for every other one, so that
// no character is lost and the files of earlier runs read as before. The
// service speaks UTF-8, the windows UTF-16; these are the only conversions.
//
// A conversion never fails: each sequence its source cannot decode (a broken
// UTF-8 sequence, a lone surrogate, a byte that begins no GB18030 character)
// becomes "?" and the conversion goes on after it. Zero characters are kept.
// They keep no state and may be called from any thread.
#include <cstddef>
#include <string>
#include <string_view>

std::string Utf8ToGb18030(std::string_view utf8);
std::string Gb18030ToUtf8(std::string_view text);
std::u16string Gb18030ToUtf16(std::string_view text);
std::string Utf16ToGb18030(std::u16string_view utf16);
// UTF-16 as the Windows API keeps it, in wchar_t.
std::wstring Gb18030ToWide(std::string_view text);
std::string WideToGb18030(std::wstring_view utf16);

// Writes one Unicode scalar value as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The bytes of the character that begins at `at` (< text.size()): 2 or 4 for
// a well-formed two- or four-byte form, else 1 (an ASCII character, or a byte
// that stands alone).
std::size_t Gb18030CharLength(std::string_view text, std::size_t at);
