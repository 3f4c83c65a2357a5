// Decodes a JPEG to 8-bit grey pixels (libjpeg), for checking pictures.
#pragma once
#include <string>
#include <vector>

namespace simtest {

struct GreyImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // row by row
};

// False when the bytes are not a complete JPEG image.
bool DecodeJpeg(const std::string &bytes, GreyImage &image);

}  // namespace simtest
