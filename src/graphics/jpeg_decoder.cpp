#include "graphics/jpeg_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: pictures are decoded straight to blue-green-red"
#endif

namespace tavrin::graphics {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the decode.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

void keepQuiet(j_common_ptr) {}  // warnings and traces would go to stderr

// Every scan of a progressive picture passes over all of its coefficients again. Encoders write about
// ten (libjpeg's standard progression writes 10 for colour); a file of thousands of tiny scans costs
// minutes of work for nothing, so past 64 the picture counts as damaged.
constexpr int kMaxScans = 64;

void limitScans(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (!cinfo->is_decompressor || decompress->input_scan_number <= kMaxScans) return;
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(manager->message, sizeof manager->message, "more than %d scans", kMaxScans);
  std::longjmp(manager->jump, 1);
}

struct Shape {
  int width = 0;
  int height = 0;
};

// Everything between setjmp and the decoder's last call lives here; no object in this frame needs a
// destructor, so the jump back leaves nothing behind. The caller destroys the decompressor.
bool runDecoder(jpeg_decompress_struct& cinfo, ErrorManager& errors, std::span<const uint8_t> data,
                PixelBuffer& pixels, Shape& shape) {
  if (setjmp(errors.jump)) return false;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (uint64_t{cinfo.image_width} * cinfo.image_height > kMaxPicturePixels) {
    std::snprintf(errors.message, sizeof errors.message, "picture too large");
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  shape = {static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)};
  const size_t stride = static_cast<size_t>(shape.width) * 3;
  if (pixels.size() != stride * shape.height) pixels.resize(stride * shape.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];  // several rows per call let the decoder upsample two rows at a time
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels.data() + (first + i) * stride;
    jpeg_read_scanlines(&cinfo, rows, count);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool decodeJpeg(std::span<const uint8_t> data, Surface& target, PixelBuffer& scratch, std::string* error) {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = errorExit;
  errors.base.output_message = keepQuiet;
  errors.message[0] = '\0';
  jpeg_create_decompress(&cinfo);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = limitScans;
  cinfo.progress = &progress;
  Shape shape;
  const bool ok = runDecoder(cinfo, errors, data, scratch, shape);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    if (error) *error = errors.message;
    return false;
  }
  // The decoded rows become the surface's buffer; the old buffer is kept as the next scratch.
  target.width = shape.width;
  target.height = shape.height;
  std::swap(target.pixels, scratch);
  return true;
}

bool decodeJpeg(std::span<const uint8_t> data, Surface& target, std::string* error) {
  PixelBuffer scratch;
  return decodeJpeg(data, target, scratch, error);
}

}  // namespace tavrin::graphics
