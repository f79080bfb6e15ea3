#include "graphics/png_io.h"

#include <png.h>

#include <vector>

#include "persist/atomic_file.h"

namespace tavrin::graphics {
namespace {

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Encodes into memory so the file can be written atomically.
bool encodePng(const Surface& surface, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToBuffer, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);  // the surface stores blue, green, red
  for (int y = 0; y < surface.height; ++y) png_write_row(png, const_cast<png_bytep>(surface.row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::filesystem::path& path, const Surface& surface, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!encodePng(surface, bytes)) {
    if (error) *error = "cannot encode PNG: " + path.string();
    return false;
  }
  return persist::writeFileAtomic(path, bytes, error);
}

}  // namespace tavrin::graphics
