/*
 * Paints pictures into memory buffers and compresses them with libjpeg. The QR code uses one grey
 * byte per pixel, the head image three RGB bytes, and both go through the same encoder, which
 * derives the row length from width and components. No state is kept between calls, so the same
 * input gives the same picture.
 */
#include "sim/images.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <qrencode.h>

namespace sim {
namespace {

// Encodes 8-bit RGB (components 3) or grey (components 1) pixels.
std::string EncodeJpeg(const std::vector<unsigned char> &pixels, int width, int height,
                       int components) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long outSize = 0;
  // libjpeg allocates this buffer and replaces it as the output grows; it is ours to free after
  // the copy below.
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on the input colour space, so that is set first; the quality then replaces
  // the default tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char *>(&pixels[cinfo.next_scanline * width * components]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Only now are the last bytes flushed and out and outSize final.
  jpeg_finish_compress(&cinfo);
  std::string jpeg(reinterpret_cast<char *>(out), outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return jpeg;
}

}  // namespace

std::string QrCodeJpeg(const std::string &text) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) return {};
  const int scale = 6, margin = 4;
  const int modules = code->width;
  // The smallest code has 21 modules, giving (21 + 8) * 6 = 174 pixels a side.
  const int side = (modules + 2 * margin) * scale;
  std::vector<unsigned char> grey(static_cast<size_t>(side) * side, 255);
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x) {
      // The lowest bit alone says dark or light; the others describe the module's role.
      if (!(code->data[y * modules + x] & 1)) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          grey[((y + margin) * scale + dy) * side + (x + margin) * scale + dx] = 0;
    }
  return EncodeJpeg(grey, side, side, 1);
}

std::string HeadImageJpeg(uint64_t seed) {
  const int side = 64;
  // Seed 0 stays 0 here: background 60, 60, 60, foreground 235 and a disc of size 12.
  uint64_t h = seed * 0x9e3779b97f4a7c15ULL;
  h ^= h >> 29;
  const unsigned char bg[3] = {static_cast<unsigned char>(60 + (h & 0x7f)),
                               static_cast<unsigned char>(60 + ((h >> 8) & 0x7f)),
                               static_cast<unsigned char>(60 + ((h >> 16) & 0x7f))};
  // Background channels lie in 60..187, so these lie in 193..235 and the figure is lighter than
  // its ground.
  const unsigned char fg[3] = {static_cast<unsigned char>(255 - bg[0] / 3),
                               static_cast<unsigned char>(255 - bg[1] / 3),
                               static_cast<unsigned char>(255 - bg[2] / 3)};
  const int figure = static_cast<int>((h >> 24) % 4);
  const int size = 12 + static_cast<int>((h >> 32) % 12);
  std::vector<unsigned char> rgb(side * side * 3);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int dx = x - side / 2, dy = y - side / 2;
      bool on = false;
      switch (figure) {
        case 0: on = dx * dx + dy * dy < size * size; break;          // disc
        case 1: on = std::abs(dx) < size && std::abs(dy) < size; break;  // square
        case 2: on = std::abs(dx) + std::abs(dy) < size + 4; break;   // diamond
        default: on = ((x + y) / 8) % 2 == 0; break;                  // stripes
      }
      const unsigned char *c = on ? fg : bg;
      for (int k = 0; k < 3; ++k) rgb[(y * side + x) * 3 + k] = c[k];
    }
  return EncodeJpeg(rgb, side, side, 3);
}

}  // namespace sim
