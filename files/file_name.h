#pragma once
// Values from the service (a Uin, a contact key) become one file-name
// component. One that is empty, is "." or "..", or holds a backslash, a
// slash, a colon or a zero byte names no file.
#include <string>

bool NamesFile(const std::string& component);
