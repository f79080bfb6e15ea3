/*
 * Generates test pictures and hand-built encoded files. Pictures write BGR triples into a Surface
 * through setPixel, which clamps each channel to 0–255 and ignores points outside the surface.
 * That lets the drawing helpers pass shaded or off-edge values freely. packedImageFile and
 * lzStream lay out PackedImage headers and LZ token streams byte by byte. rgbaPngFile streams a
 * PNG into a vector through libpng, and jpegFile hands off to the authoring encoder.
 */
#include "support/picture_builder.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <png.h>

namespace tavrin::fixtures {

using graphics::Surface;

namespace {

uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

void setPixel(Surface& s, int x, int y, int b, int g, int r) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  // Three bytes per pixel, in blue, green, red order.
  uint8_t* p = s.row(y) + x * 3;
  p[0] = clampByte(b), p[1] = clampByte(g), p[2] = clampByte(r);
}

void fillRect(Surface& s, int x0, int y0, int x1, int y1, int b, int g, int r) {
  // Half-open: x1 and y1 are excluded, and an empty or inverted range draws nothing.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) setPixel(s, x, y, b, g, r);
  }
}

// A disc with a shaded body and a dark rim of `rim` pixels.
void disc(Surface& s, int cx, int cy, int radius, int rim, int b, int g, int r) {
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 > radius * radius) continue;
      // Points within `rim` pixels of the edge get the fixed dark colour. Radius 10 with rim 3
      // darkens every point whose squared distance is above 49.
      if (d2 > (radius - rim) * (radius - rim)) {
        setPixel(s, x, y, 30, 25, 20);
      } else {
        // Positive toward the top left and negative toward the bottom right. At (cx − radius, cy)
        // it is +40.
        const int shade = (cx - x + cy - y) * 40 / std::max(radius, 1);  // lit from the top left
        setPixel(s, x, y, b + shade, g + shade, r + shade);
      }
    }
  }
}

void outlinedBox(Surface& s, int x0, int y0, int x1, int y1, int b, int g, int r) {
  fillRect(s, x0, y0, x1, y1, 30, 25, 20);
  // The inner fill is inset by 2, leaving a 2-pixel dark border.
  fillRect(s, x0 + 2, y0 + 2, x1 - 2, y1 - 2, b, g, r);
}

}  // namespace

Surface noisePicture(int width, int height, uint32_t seed) {
  Surface s(width, height);
  std::mt19937 rng(seed);
  // Every byte is drawn from the generator, so channels are independent and the same seed gives
  // the same picture.
  for (auto& byte : s.pixels) byte = static_cast<uint8_t>(rng());
  return s;
}

Surface gradientPicture(int width, int height) {
  Surface s(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Blue ramps across, green down and red along the diagonal. max(1, …) keeps a 1-pixel side
      // from dividing by zero. For 256×256, pixel (255, 0) is blue 255, green 0, red 127.
      setPixel(s, x, y, 255 * x / std::max(1, width - 1), 255 * y / std::max(1, height - 1),
               (x + y) * 255 / std::max(1, width + height - 2));
    }
  }
  return s;
}

Surface drawingPicture(int width, int height, uint32_t seed) {
  Surface s(width, height);
  const int horizon = height * 3 / 5;
  // Sky rows run from blue 230, red 120 at the top toward blue 170, red 180 at the horizon, three
  // fifths of the way down.
  for (int y = 0; y < horizon; ++y) fillRect(s, 0, y, width, y + 1, 230 - y * 60 / horizon, 170 - y * 40 / horizon, 120 + y * 60 / horizon);
  fillRect(s, 0, horizon, width, height, 70, 120, 90);  // ground
  outlinedBox(s, width / 10, horizon - height / 4, width / 3, horizon + 10, 180, 190, 200);  // a house
  outlinedBox(s, width / 10 + 20, horizon - height / 6, width / 10 + 60, horizon - height / 6 + 40, 90, 60, 40);
  outlinedBox(s, width * 2 / 3, horizon - height / 3, width * 9 / 10, horizon + 20, 150, 160, 170);
  disc(s, width * 3 / 4, height / 6, height / 10, 3, 120, 220, 250);  // the sun
  disc(s, width / 2, horizon + height / 5, height / 8, 4, 60, 80, 200);
  for (int i = 0; i < 12; ++i) {  // thin strokes: a fence
    // Posts 3 pixels wide, one every 16 pixels. The rail below spans 200 pixels across them.
    fillRect(s, width / 3 + 20 + i * 16, horizon - 30, width / 3 + 23 + i * 16, horizon + 5, 40, 60, 90);
  }
  fillRect(s, width / 3 + 15, horizon - 22, width / 3 + 215, horizon - 19, 40, 60, 90);
  std::mt19937 rng(seed);  // grain on the ground, as in a painted texture
  // One grain per 200 pixels, at random below horizon + 25. The y check drops points when fewer
  // than 25 rows lie below the horizon, since max(1, …) then places them at horizon + 25.
  for (int i = 0; i < width * height / 200; ++i) {
    const int x = static_cast<int>(rng() % std::max(1, width));
    const int y = horizon + 25 + static_cast<int>(rng() % std::max(1, height - horizon - 25));
    if (y < height) setPixel(s, x, y, 60, 105, 80);
  }
  return s;
}

std::vector<uint8_t> packedImageFile(uint16_t width, uint16_t height, uint8_t flags,
                                     const std::vector<uint8_t>& compressed, uint32_t stageLength,
                                     int64_t compressedLength) {
  // A negative compressedLength means the data's real size. Any other value is written as given,
  // so the header can disagree with the data.
  const uint32_t n = compressedLength < 0 ? static_cast<uint32_t>(compressed.size()) : static_cast<uint32_t>(compressedLength);
  // The two magic letters, flags and a fixed 3, then compressed length, stage length, width and
  // height, all little-endian: 16 bytes before the data.
  std::vector<uint8_t> file = {'P', 'I', flags, 3};
  for (uint32_t v : {n, stageLength}) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  file.insert(file.end(), {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
                           static_cast<uint8_t>(height >> 8)});
  file.insert(file.end(), compressed.begin(), compressed.end());
  return file;
}

std::vector<uint8_t> lzStream(std::initializer_list<LzToken> tokens) { return lzStream(std::vector<LzToken>(tokens)); }

std::vector<uint8_t> lzStream(const std::vector<LzToken>& tokens) {
  std::vector<uint8_t> out;
  size_t control = 0;
  int bit = 8;
  for (const LzToken& t : tokens) {
    // A new control byte is reserved before every eighth token and filled in as its tokens arrive.
    // With 9 tokens the stream holds two control bytes.
    if (bit == 8) control = out.size(), out.push_back(0), bit = 0;
    // The token in position i of its group sets bit 7 − i, so the first token is the most
    // significant bit.
    if (t.matchToken) out[control] |= static_cast<uint8_t>(0x80 >> bit);
    ++bit;
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
  }
  return out;
}

std::vector<uint8_t> rgbaPngFile(const Surface& picture, const Surface& alpha) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng calls this with each chunk of output, and the vector travels as the io pointer. No
  // flush function is given.
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 4);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.row(y) + x * 3;
      // The surface's BGR is reordered to RGBA. Alpha comes from the alpha surface's first channel
      // at the same point, so `alpha` must be at least as large as `picture`.
      row[x * 4] = p[2], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[0], row[x * 4 + 3] = alpha.row(y)[x * 3];
    }
    png_write_row(png, row.data());
  }
  // The PNG in `file` is complete after png_write_end; the structs are then freed.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

std::vector<uint8_t> jpegFile(const Surface& picture, int quality, bool subsample, JpegScans scans) {
  return authoring::encodeJpeg(picture, quality, subsample, scans);
}

}  // namespace tavrin::fixtures
