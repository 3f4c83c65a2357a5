/*
 * Turns JPEG bytes held in memory into rows of grey pixels, and turns a libjpeg error into a false
 * result by jumping back into DecodeJpeg.
 */
#include "tests/sim/jpeg_reader.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace simtest {
namespace {
struct ErrorExit {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg doesn't expect error_exit to return. The cast works because mgr is the first member of
// ErrorExit.
void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorExit *>(cinfo->err)->jump, 1); }
}  // namespace

bool DecodeJpeg(const std::string &bytes, GreyImage &image) {
  // A JPEG starts with FF D8 and ends with FF D9; a picture cut short fails here.
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8 ||
      static_cast<unsigned char>(bytes[bytes.size() - 2]) != 0xFF || static_cast<unsigned char>(bytes.back()) != 0xD9)
    return false;
  jpeg_decompress_struct cinfo;
  ErrorExit err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // Must follow the header, which sets the default, and precede the start, which fixes the output
  // format.
  cinfo.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&cinfo);
  image.width = static_cast<int>(cinfo.output_width);
  image.height = static_cast<int>(cinfo.output_height);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &image.pixels[cinfo.output_scanline * image.width];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace simtest
