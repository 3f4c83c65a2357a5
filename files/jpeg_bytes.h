#pragma once
// Whether an answer is a JPEG image at all: it begins with the JPEG start
// marker (FF D8) and a marker after it. An error page, an empty or a cut
// answer of a few bytes never replaces a good image file.
#include <string>

bool IsJpegImage(const std::string& bytes);
