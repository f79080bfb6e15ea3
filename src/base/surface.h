#pragma once
// A picture of width × height pixels, 24 bits per pixel stored blue, green, red, row 0 at the top, no alpha.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin::base {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
// The largest picture the decoders accept. Pictures of this engine are screen-sized or a few screens
// long; the limit keeps a damaged header from asking for gigabytes.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{4096} * 4096;

// Pixel storage whose blocks come from the system already zeroed, so a new surface is black without its
// bytes being written, and pages it never draws on are never touched. Growing by resize(n) leaves the new
// bytes as the block holds them: zero in a new block; resize(n, 0) zeroes them whatever the capacity.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
using PixelBuffer = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

inline bool operator==(const PixelBuffer& a, const std::vector<uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

struct Surface {
  int width = 0;
  int height = 0;
  PixelBuffer pixels;  // width * 3 bytes per row, rows packed

  Surface() = default;
  Surface(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(byteSize(width, height)) {}

  static size_t byteSize(int w, int h) { return w > 0 && h > 0 ? static_cast<size_t>(w) * h * 3 : 0; }
  bool empty() const { return width <= 0 || height <= 0; }
  int stride() const { return width * 3; }
  uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride(); }
  const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride(); }
  void fill(uint8_t blue, uint8_t green, uint8_t red);
  // Changes the size; the part both sizes share keeps its pixels (top-left anchored), new pixels are black.
  // Allocates only when the new size needs more bytes than the buffer holds.
  void resize(int w, int h);
  // Changes the size for a caller that overwrites every pixel next: the bytes are left as they lie.
  void setSizeForOverwrite(int w, int h);
};

// Copies the w × h rectangle of `source` whose top-left corner is (sx, sy) onto `dest` at (dx, dy), pixels
// unchanged, clipped to both surfaces. `dest` may be `source`; overlapping rectangles copy as if through a
// temporary.
void copyRect(Surface& dest, int dx, int dy, const Surface& source, int sx, int sy, int w, int h);
// Copies the whole of `source` onto `dest` at (x, y), clipped to `dest`.
void copySurface(Surface& dest, const Surface& source, int x = 0, int y = 0);

}  // namespace tavrin::base

// The graphics code and its callers name these graphics::…; they live here, below every folder.
namespace tavrin::graphics {
using base::copyRect;
using base::copySurface;
using base::kMaxPicturePixels;
using base::kScreenHeight;
using base::kScreenWidth;
using base::PixelBuffer;
using base::Surface;
}  // namespace tavrin::graphics
