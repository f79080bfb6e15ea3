/*
 * Converts between surfaces and PNG data in memory through libpng's callback hooks. Writing
 * encodes into a growing byte vector through appendToBuffer, then hands the bytes to an atomic
 * file write. Reading feeds libpng from a span through readFromMemory, and keepError records error
 * text in a PngReader before jumping back. decodeRgba turns every colour type into 8-bit RGBA in
 * an RgbaImage. Only after it succeeds does splitRgba turn that into a blue-green-red picture and
 * an optional grey opacity picture.
 */
#include "graphics/png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "persist/atomic_file.h"

namespace tavrin::graphics {
namespace {

// libpng's write callback. The io pointer is the vector given to png_set_write_fn, and each chunk
// of encoded output is appended in the order libpng produces it.
void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Encodes into memory so the file can be written atomically.
bool encodePng(const Surface& surface, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this setjmp, so a missing info struct and any later
  // error share one cleanup path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToBuffer, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);  // the surface stores blue, green, red
  // Rows go out top to bottom, each width × 3 bytes taken from the surface. png_set_bgr makes
  // libpng reorder each row's channels.
  for (int y = 0; y < surface.height; ++y) png_write_row(png, const_cast<png_bytep>(surface.row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Read state shared with the callbacks: it is the io pointer for readFromMemory and the error
// pointer for keepError. message keeps the last error text for readPng to report.
struct PngReader {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  char message[200] = "";
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  // Compares against the bytes left rather than pos + length, so the check cannot overflow. A
  // short file becomes a libpng error that jumps back to decodeRgba.
  if (length > reader->bytes.size() - reader->pos) png_error(png, "the file ends early");
  std::memcpy(out, reader->bytes.data() + reader->pos, length);
  reader->pos += length;
}

// libpng's error handler must not return normally. It copies the message, cut to fit the 200-byte
// buffer, then longjmps so that decodeRgba returns false.
void keepError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings neither stop decoding nor get reported.
void ignoreWarning(png_structp, png_const_charp) {}

// pixels holds the decoded image at 4 bytes per pixel, and rows holds one pointer per row into it,
// which is the form png_read_image takes.
struct RgbaImage {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> pixels;  // red, green, blue, alpha
  std::vector<png_bytep> rows;
};

// Everything between setjmp and libpng's last call; the buffers live in the caller's frame, so a jump
// back skips no destructor.
bool decodeRgba(png_structp png, png_infop info, PngReader& reader, RgbaImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  // Checked in 64 bits before any buffer is sized, so a header claiming 65536 × 65536 fails here
  // instead of wrapping to 0 in 32 bits.
  if (uint64_t{image.width} * image.height > kMaxPicturePixels) png_error(png, "picture too large");
  const int colourType = png_get_color_type(png, info);
  // Decided from the file before any transform: either the colour type has alpha, or a tRNS chunk
  // is present, which png_set_expand turns into alpha.
  image.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);  // palette to RGB, small grey depths to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Without alpha, a filler of 255 is appended, so every row has 4 bytes per pixel either way.
  if (!image.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Makes png_read_image return deinterlaced rows for interlaced files.
  png_set_interlace_handling(png);
  // Applies the transforms to info before the row layout below is set up.
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(image.width) * 4;
  image.pixels.resize(stride * image.height);
  image.rows.resize(image.height);
  for (png_uint_32 y = 0; y < image.height; ++y) image.rows[y] = image.pixels.data() + y * stride;
  png_read_image(png, image.rows.data());
  return true;
}

// Swaps red and blue into the surface's blue, green, red order. The opacity byte is copied into
// all three channels of the alpha picture, so it is 255 everywhere when the filler was added.
void splitRgba(const RgbaImage& image, Surface& picture, Surface* alpha) {
  picture = Surface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (alpha) *alpha = Surface(picture.width, picture.height);
  for (size_t i = 0, o = 0; i < image.pixels.size(); i += 4, o += 3) {
    picture.pixels[o] = image.pixels[i + 2];
    picture.pixels[o + 1] = image.pixels[i + 1];
    picture.pixels[o + 2] = image.pixels[i];
    if (alpha) std::memset(&alpha->pixels[o], image.pixels[i + 3], 3);
  }
}

}  // namespace

// Non-PNG data is turned away before any libpng state exists. png_destroy_read_struct runs on both
// outcomes, and the output surfaces are assigned only after a successful decode.
bool readPng(std::span<const uint8_t> bytes, Surface& picture, Surface* alpha, bool* hasAlpha, std::string* error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    if (error) *error = "not a PNG file";
    return false;
  }
  PngReader reader{bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, keepError, ignoreWarning);
  // info is created only when png was. If either fails, ok is false and the error carries an empty
  // message.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  RgbaImage image;
  const bool ok = info && decodeRgba(png, info, reader, image);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    if (error) *error = std::string("cannot read PNG: ") + reader.message;
    return false;
  }
  splitRgba(image, picture, alpha);
  if (hasAlpha) *hasAlpha = image.hasAlpha;
  return true;
}

// Encoding into memory first means a failed encode never touches the file at path.
bool writePng(const std::filesystem::path& path, const Surface& surface, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!encodePng(surface, bytes)) {
    if (error) *error = "cannot encode PNG: " + path.string();
    return false;
  }
  return persist::writeFileAtomic(path, bytes, error);
}

}  // namespace tavrin::graphics
