#include "graphics/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "graphics/blend.h"
#include "graphics/fill.h"
#include "script/system_variables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin::graphics {
namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
constexpr int kCentreX = kW / 2;
constexpr int kCentreY = kH / 2;

struct EffectInfo;

// One running effect: the context and the pictures it moves between.
struct Run {
  TransitionContext& c;
  const EffectInfo& info;
  Surface& window;
  Surface& oldPicture;  // previousSurface
  const Surface& newPicture;  // backSurface
  Surface& work;              // workSurface

  uint32_t deadline(uint32_t periodMs) const { return c.host.ticks() + periodMs; }
  void repaint() { c.host.present(); }
  void showNew(int x, int y, int w, int h) { copyRect(window, x, y, newPicture, x, y, w, h); }
  void showAll(const Surface& picture) {
    copySurface(window, picture);
    repaint();
  }
  uint32_t nextFrame(uint32_t periodMs) { return graphics::nextFrame(c.host, c.clock, periodMs); }
  void startClock() { startFrameClock(c.host, c.clock); }
  // The check after a step: when the player asked, the new picture is shown whole and the effect ends.
  bool cutShort();
};

struct EffectInfo {
  const char* name;
  void (*run)(Run&);
  uint32_t periodMs;
  bool cutSetsS019;  // effects 1–8, 10–12, 14–16 and 18–20 record that they were cut short
};

bool Run::cutShort() {
  if (c.skipRequest == kSkipNone) return false;
  showAll(newPicture);
  if (info.cutSetsS019) c.vars.s(script::kSysTransitionCut) = 1;
  return true;
}

// Copies w pixels of row y from `source` to `dest` at the same place, clipped to the screen row.
void copyRowSpan(Surface& dest, const Surface& source, int x, int y, int w) {
  const int x0 = std::max(x, 0), x1 = std::min(x + w, std::min(dest.width, source.width));
  if (x0 >= x1 || y < 0 || y >= dest.height || y >= source.height) return;
  std::memcpy(dest.row(y) + 3 * x0, source.row(y) + 3 * x0, static_cast<size_t>(x1 - x0) * 3);
}

void cut(Run& r) { r.showAll(r.newPicture); }

void verticalBlinds(Run& r) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t due = r.deadline(15);
    for (int y = 0; y < kH; ++y) {
      for (int x = i; x < kW; x += 16) copyRowSpan(r.window, r.newPicture, x, y, 1);
    }
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

void horizontalBlinds(Run& r) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t due = r.deadline(20);
    for (int y = i; y < kH; y += 16) copyRowSpan(r.window, r.newPicture, 0, y, kW);
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

// Band b (16 pixels) is revealed from its left edge, one pixel per step from step b on.
void staircaseWipe(Run& r) {
  for (int k = 0; k < 70; ++k) {
    const uint32_t due = r.deadline(20);
    for (int j = 0; j < 16; ++j) {
      const int b = k + j - 15;
      if (b >= 0 && b < 80) r.showNew(16 * b, 0, 16 - j, kH);
    }
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

// The disc of radius r about the screen centre, row span by row span (midpoint circle).
void showDisc(Run& r, int radius) {
  int x = radius, y = 0, err = radius;
  while (x >= y) {
    const int w = std::min(x, kCentreX);
    if (y <= kCentreY) {
      r.showNew(kCentreX - w, kCentreY - y, 2 * w + 1, 1);
      r.showNew(kCentreX - w, kCentreY + y, 2 * w + 1, 1);
    }
    const int w2 = std::min(y, kCentreX);
    if (x <= kCentreY) {
      r.showNew(kCentreX - w2, kCentreY - x, 2 * w2 + 1, 1);
      r.showNew(kCentreX - w2, kCentreY + x, 2 * w2 + 1, 1);
    }
    err -= 2 * y - 1;
    ++y;
    if (err < 0) {
      err += 2 * (x - 1);
      --x;
    }
  }
}

// A radius beyond the screen's corners only waits; the cap keeps a stray S020/S021 from holding the
// window for minutes.
constexpr int64_t kMaxIrisRadius = 2000;

void irisOpening(Run& r) {
  const int64_t dx = std::abs(static_cast<int64_t>(r.c.vars.s(script::kSysLeftCentre)) - kCentreX);
  const int64_t dy = std::abs(static_cast<int64_t>(r.c.vars.s(script::kSysRightCentre)) - kCentreY);
  const int limit = static_cast<int>(std::min(std::max(dx, dy) + 500, kMaxIrisRadius));
  for (int radius = 5; radius < limit; radius += 10) {
    const uint32_t due = r.deadline(20);
    showDisc(r, radius);
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
  // With both centres on the screen's centre the last disc misses the corners.
  r.showAll(r.newPicture);
}

constexpr int kTiles = 100;
constexpr int kTileSteps = 116;

void tileAt(int tile, int& x, int& y) {
  x = kTileWidth * (tile % 10);
  y = kTileHeight * (tile / 10);
}

// Tile `tile` of workSurface with the old picture weighted `oldWeight` (0: fully new), then on the window.
void fadeTile(Run& r, int tile, int oldWeight) {
  int x, y;
  tileAt(tile, x, y);
  tileCrossFade(r.oldPicture, r.newPicture, x, y, oldWeight, r.work);
  copyRect(r.window, x, y, r.work, x, y, kTileWidth, kTileHeight);
}

void randomTileDissolve(Run& r) {
  std::array<int, kTiles> order;
  std::iota(order.begin(), order.end(), 0);
  for (int i = 0; i < kTiles; ++i) std::swap(order[i], order[r.c.random.next() % kTiles]);
  copySurface(r.work, r.oldPicture);
  r.startClock();
  int previous = -1;
  for (int k = 0; k < kTileSteps; k += static_cast<int>(r.nextFrame(20))) {
    // Positions k − 3 … k, and any the frame clock skipped past, become fully new.
    for (int p = std::max(0, std::min(k - 3, previous + 1)); p <= std::min(k, kTiles - 1); ++p) fadeTile(r, order[p], 0);
    for (int d = 0; d <= 16 && k + d < kTiles; ++d) fadeTile(r, order[k + d], 16 * d);
    r.repaint();
    if (r.cutShort()) return;
    previous = k;
  }
  if (previous >= kTiles - 1) return;
  for (int p = previous + 1; p < kTiles; ++p) fadeTile(r, order[p], 0);
  r.repaint();
}

// Cross-fade screens: the frame into workSurface, then onto the window.
void showCrossFade(Run& r, int weight) {
  crossFadeScreens(r.oldPicture, r.newPicture, weight, r.work);
  copySurface(r.window, r.work);
  r.repaint();
  r.c.host.pumpEvents();
}

void quickCrossFade(Run& r) {
  r.startClock();
  for (int a = 48; a < 256; a += 16 * static_cast<int>(r.nextFrame(10))) showCrossFade(r, a);
  r.showAll(r.newPicture);
  r.cutShort();
}

void interlacedVerticalWipe(Run& r) {
  int y = 0;
  for (int step = 0; step < 60; ++step) {
    const uint32_t due = r.deadline(15);
    for (int t = 0; t < 5; ++t, y += 2) {
      copyRowSpan(r.window, r.newPicture, 0, y, kW);
      copyRowSpan(r.window, r.newPicture, 0, kH - 1 - y, kW);
    }
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

void interlacedHorizontalWipe(Run& r) {
  int x = 0;
  for (int step = 0; step < 80; ++step) {
    const uint32_t due = r.deadline(10);
    for (int t = 0; t < 5; ++t, x += 2) {
      for (int y = 0; y < kH; ++y) {
        copyRowSpan(r.window, r.newPicture, x, y, 1);
        copyRowSpan(r.window, r.newPicture, kW - 1 - x, y, 1);
      }
    }
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

void crossFade(Run& r) { crossFadeLoop(r.c, 12, 40); }
void slowCrossFade(Run& r) { crossFadeLoop(r.c, 2, 50); }

// Squares of side S around the grid centres grow one pixel on each side per step, anti-diagonals together.
void growingSquares(Run& r, int side, int steps, int rows, int startOffset) {
  for (int k = 0; k < steps; ++k) {
    const uint32_t due = r.deadline(30);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 25; ++column) {
        const int h = k - column - row + startOffset;
        if (h < 1 || h > side / 2) continue;
        r.showNew(side * column + side / 2 - h, side * row + side / 2 - h, 2 * h, 2 * h);
      }
    }
    r.repaint();
    if (r.cutShort()) return;
    waitUntil(r.c.host, due);
  }
}

void growingSquares64(Run& r) { growingSquares(r, 64, 57, 10, 0); }
void growingSquares32(Run& r) { growingSquares(r, 32, 59, 19, 1); }

constexpr int kRampPixels = 288;

// 32 pixels of mask 0, then 256 pixels whose three mask bytes are 0, 1, … 255.
constexpr std::array<uint8_t, kRampPixels * 3> makeSoftEdgeRamp() {
  std::array<uint8_t, kRampPixels * 3> ramp{};
  for (int i = 32; i < kRampPixels; ++i) {
    for (int c = 0; c < 3; ++c) ramp[static_cast<size_t>(3 * i + c)] = static_cast<uint8_t>(i - 32);
  }
  return ramp;
}
constexpr std::array<uint8_t, kRampPixels * 3> kSoftEdgeRamp = makeSoftEdgeRamp();

void softWipe(Run& r) {
  const BlendKernels& k = activeBlendKernels();
  copySurface(r.work, r.oldPicture);
  r.startClock();
  for (int p = -280; p < kW; p += 8 * static_cast<int>(r.nextFrame(20))) {
    const int x = std::max(p, 0);
    const int from = p < 0 ? -p : 0;
    const int length = p < 0 ? kRampPixels + p : p > kW - kRampPixels ? kW - p : kRampPixels;
    const size_t bytes = static_cast<size_t>(length) * 3, at = static_cast<size_t>(x) * 3;
    for (int y = 0; y < kH; ++y) {
      // The new picture is the background, the old one is masked in: mask 0 shows the new picture.
      k.maskedComposite(r.newPicture.row(y) + at, r.oldPicture.row(y) + at, kSoftEdgeRamp.data() + 3 * from, bytes,
                        r.work.row(y) + at);
    }
    r.showAll(r.work);
    if (r.cutShort()) return;
  }
  // The ramp's mask-0 end gives (new × 255) >> 8, one level short of the new picture.
  r.showAll(r.newPicture);
}

void randomSplitRows(Run& r) {
  std::array<int16_t, kH> split;
  for (int16_t& s : split) s = static_cast<int16_t>(r.c.random.next() % kH + 20);
  std::array<int16_t, 2 * kH> halves;
  std::iota(halves.begin(), halves.end(), int16_t{0});
  for (size_t i = 0; i < halves.size(); ++i) std::swap(halves[i], halves[2 * static_cast<size_t>(r.c.random.next() % kH)]);
  for (int n = 0; n < 50; ++n) {
    for (int e = 24 * n; e < 24 * n + 24; ++e) {
      const int v = halves[static_cast<size_t>(e)];
      const int y = v % kH, s = split[static_cast<size_t>(y)];
      if (v < kH) {
        copyRowSpan(r.window, r.newPicture, 0, y, s);
      } else {
        copyRowSpan(r.window, r.newPicture, s, y, kW - s);
      }
    }
    r.repaint();
    if (r.cutShort()) return;
    r.c.host.sleep(20);
    r.c.host.pumpEvents();
  }
}

// Every row spends 16 steps in the band, enough to move any byte all the way.
void colourApproachBand(Run& r) {
  for (int t = -124; t < 664; t += 8) {
    for (int y = std::max(t, 0); y < std::min(t + 128, kH); ++y) {
      approachRow(r.oldPicture.row(y), r.newPicture.row(y), static_cast<size_t>(kW) * 3, 16);
    }
    r.showAll(r.oldPicture);
    r.c.host.pumpEvents();
    if (r.cutShort()) return;
  }
}

// Bands of 20 pixels slanted one pixel per row, built up in previousSurface; odd steps are shown.
void slantedStaircaseWipe(Run& r) {
  for (int k = 0; k < 95; ++k) {
    const uint32_t due = r.deadline(30);
    for (int j = 0; j < 20; ++j) {
      const int b = k + j - 19;
      // Only the rows where the band meets the screen: −20 < 20b − y < 800.
      for (int y = std::max(0, 20 * b - kW + 1); y < std::min(kH, 20 * b + 20); ++y) {
        copyRowSpan(r.oldPicture, r.newPicture, 20 * b - y, y, 20 - j);
      }
    }
    const bool shown = k % 2 == 1;
    if (shown) r.showAll(r.oldPicture);
    if (r.cutShort()) return;
    if (shown) waitUntil(r.c.host, due);
  }
}

// For index old + 256 × new: (old × (N − s) + new × s) / N.
void buildFadeTable(std::vector<uint8_t>& table, int steps, int s) {
  for (int newer = 0; newer < 256; ++newer) {
    uint8_t* row = table.data() + 256 * newer;
    for (int older = 0; older < 256; ++older) row[older] = static_cast<uint8_t>((older * (steps - s) + newer * s) / steps);
  }
}

// Phase 0: even rows, even pixels; 1: odd rows, odd pixels; 2: even rows, odd pixels; 3: odd rows, even pixels.
void applyFadeQuarter(Run& r, const std::vector<uint8_t>& table, int phase) {
  static constexpr int kFirstRow[4] = {0, 1, 0, 1};
  static constexpr int kFirstPixel[4] = {0, 1, 1, 0};
  for (int y = kFirstRow[phase]; y < kH; y += 2) {
    const uint8_t* older = r.oldPicture.row(y);
    const uint8_t* newer = r.newPicture.row(y);
    uint8_t* out = r.work.row(y);
    for (int i = 3 * kFirstPixel[phase]; i < 3 * kW; i += 6) {
      for (int c = i; c < i + 3; ++c) out[c] = table[older[c] + 256u * newer[c]];
    }
  }
}

void interleavedSteppedFade(Run& r) {
  const int32_t s016 = r.c.vars.s(script::kSysFadeSteps);
  const int steps = s016 < 1 || s016 > 128 ? 16 : s016;
  std::vector<uint8_t>& table = r.c.buffers.fadeTable;
  table.resize(65536);
  copySurface(r.work, r.oldPicture);
  for (int s = 1; s <= steps; ++s) {
    buildFadeTable(table, steps, s);
    for (int phase = 0; phase < 4; ++phase) {
      const uint32_t due = r.deadline(50);
      applyFadeQuarter(r, table, phase);
      r.showAll(r.work);
      if (r.cutShort()) return;
      waitUntil(r.c.host, due);
    }
  }
}

void doorsClosing(Run& r) {
  r.startClock();
  for (int w = 32; w <= kCentreX; w += 32 * static_cast<int>(r.nextFrame(40))) {
    copyRect(r.window, 0, 0, r.newPicture, kCentreX - w, 0, w, kH);
    copyRect(r.window, kW - w, 0, r.newPicture, kCentreX, 0, w, kH);
    r.repaint();
    if (r.cutShort()) return;
  }
  r.showAll(r.newPicture);
}

void pushFromLeft(Run& r) {
  r.startClock();
  for (int s = 0; s < kW; s += 20 * static_cast<int>(r.nextFrame(15))) {
    copyRect(r.window, 0, 0, r.newPicture, kW - s, 0, s, kH);
    copyRect(r.window, s, 0, r.oldPicture, 0, 0, kW - s, kH);
    r.repaint();
    if (r.cutShort()) return;
  }
  r.showAll(r.newPicture);
}

constexpr std::array<int, 10> kMosaicSizes{2, 3, 4, 6, 8, 12, 16, 20, 28, 40};

void mosaic(Run& r) {
  r.startClock();
  for (int i = 0; i < 10; i += static_cast<int>(r.nextFrame(80))) {
    mosaicFrame(r.c, r.oldPicture, kMosaicSizes[static_cast<size_t>(i)]);
    r.repaint();
    if (r.cutShort()) return;
  }
  for (int i = 9; i >= 0; i -= static_cast<int>(r.nextFrame(80))) {
    mosaicFrame(r.c, r.newPicture, kMosaicSizes[static_cast<size_t>(i)]);
    r.repaint();
    if (r.cutShort()) return;
  }
  r.showAll(r.newPicture);
}

constexpr double kPi = 3.14159265358979323846;

// The point at `degrees` and `radius` about the centre, as the mask shapes place it.
Point shapePoint(double degrees, double radius) {
  const double theta = degrees * kPi / 180.0;
  return truncated(kCentreX - std::cos(theta) * radius, kCentreY + std::sin(theta) * radius);
}

// Ten points turning with the size: even ones at `outer`, odd ones at `inner`.
std::array<Point, 10> starPoints(int turn, double outer, double inner) {
  std::array<Point, 10> points;
  for (int i = 0; i < 10; ++i) points[static_cast<size_t>(i)] = shapePoint(36.0 * i + turn, i % 2 == 0 ? outer : inner);
  return points;
}

constexpr uint8_t kMaskStepGrey = 16;

// The shapes of effects 21–23 at size v: each returns the drawing of the shape into the step surface, made
// once and run band by band.
auto discShape(int r) {
  return [r](Surface& step, RowBand band) {
    fillEllipse(step, kCentreX - r, kCentreY - r, kCentreX + r, kCentreY + r, grey(kMaskStepGrey), band);
  };
}
auto starShape(int r) {
  return [points = starPoints(r, r, r / 2.0)](Surface& step, RowBand band) {
    fillPolygon(step, points, grey(kMaskStepGrey), band);
  };
}
auto sweepShape(int angle) {
  const Point centre{kCentreX, kCentreY};
  std::array<std::array<Point, 3>, 2> triangles;
  for (int half : {0, 1}) {
    const int at = angle + 180 * half;
    triangles[static_cast<size_t>(half)] = {centre, shapePoint(at, 600), shapePoint(at + 40, 600)};
  }
  return [triangles](Surface& step, RowBand band) {
    for (const auto& triangle : triangles) fillPolygon(step, triangle, grey(kMaskStepGrey), band);
  };
}

void clearToBlack(Surface& surface, RowBand band = {}) {
  band = band.within(surface.height);
  if (band.rows() > 0) std::memset(surface.row(band.first), 0, static_cast<size_t>(band.rows()) * surface.stride());
}

// Sized once and kept: a fresh 800 × 600 surface costs its first step several ms of page faults.
void prepareMask(Surface& mask) {
  mask.setSizeForOverwrite(kW, kH);
  clearToBlack(mask);
}

// Rows per band of a mask-map frame: a band of each of the five surfaces a frame touches fits in the
// core's cache together, so each pass over a band reads what the pass before it left there.
constexpr int kMaskBandRows = 16;

// The frame of a mask-map effect, band by band: the mask map's last change for the band (`changeMask`),
// then old × (255 − m) + new × m onto the window; then shown. workSurface holds the frames of these
// effects only to pass them to the window, and nothing reads it while they run, so the frames go straight
// to the window and the last one is copied into workSurface when the effect ends (`keepLastFrame`).
template <typename ChangeMask>
void showMaskFrame(Run& r, ChangeMask&& changeMask) {
  for (int top = 0; top < kH; top += kMaskBandRows) {
    const RowBand band{top, top + kMaskBandRows};
    changeMask(band);
    maskMapCrossFade(r.oldPicture, r.newPicture, r.c.buffers.maskMapSurface, r.window, band);
  }
  r.repaint();
}

void keepLastFrame(Run& r) { copySurface(r.work, r.window); }

// Effects 21–23: each inner step adds a growing shape in grey 16 to the mask map, so a pixel turns fully
// new 16 inner steps after the shape first covers it. A frame runs as many inner steps as frames passed;
// its last inner step is done band by band with the frame.
template <typename Shape>
void softGrowingMask(Run& r, Shape (*shape)(int), int start, int end, int growth) {
  TransitionBuffers& b = r.c.buffers;
  prepareMask(b.maskMapSurface);
  prepareMask(b.maskStepSurface);
  const auto addShape = [&b](const Shape& drawn, RowBand band) {
    drawn(b.maskStepSurface, band);
    saturatingAdd(b.maskMapSurface, b.maskStepSurface, band);
  };
  r.startClock();
  uint32_t frames = 1;
  for (int v = start; v < end; v += growth) {
    for (uint32_t i = 1; i < frames && v + growth < end; ++i, v += growth) addShape(shape(v), RowBand{});
    showMaskFrame(r, [&, drawn = shape(v)](RowBand band) { addShape(drawn, band); });
    if (r.c.skipRequest != kSkipNone) break;
    frames = r.nextFrame(40);
  }
  keepLastFrame(r);
  r.showAll(r.newPicture);
}

void softGrowingCircle(Run& r) { softGrowingMask(r, discShape, 5, 550, 5); }
void softGrowingStar(Run& r) { softGrowingMask(r, starShape, 5, 550, 5); }
void softDoubleSweep(Run& r) { softGrowingMask(r, sweepShape, 0, 250, 4); }

// The mask map is drawn afresh each frame: a star whose brightness grows with its size and whose inner
// points catch up with the outer ones.
void starWindow(Run& r) {
  Surface& mask = r.c.buffers.maskMapSurface;
  prepareMask(mask);
  r.startClock();
  int radius = 5, inner = 0;
  while (radius < 660) {
    const auto points = starPoints(radius, radius, (radius + inner) / 2.0);
    const FillColour level = grey(static_cast<uint8_t>(std::min(radius / 2, 255)));
    showMaskFrame(r, [&](RowBand band) {
      clearToBlack(mask, band);
      fillPolygon(mask, points, level, band);
    });
    if (r.c.skipRequest != kSkipNone) break;
    const int frames = static_cast<int>(r.nextFrame(40));
    inner += frames + 2;
    radius += 5 * frames;
  }
  keepLastFrame(r);
  r.showAll(r.newPicture);
}

constexpr std::array<EffectInfo, kEffectCount> kEffects{{
    {"cut", cut, 0, false},
    {"vertical blinds", verticalBlinds, 15, true},
    {"horizontal blinds", horizontalBlinds, 20, true},
    {"staircase wipe", staircaseWipe, 20, true},
    {"iris opening", irisOpening, 20, true},
    {"random tile dissolve", randomTileDissolve, 20, true},
    {"quick cross-fade", quickCrossFade, 10, true},
    {"interlaced vertical wipe", interlacedVerticalWipe, 15, true},
    {"interlaced horizontal wipe", interlacedHorizontalWipe, 10, true},
    {"cross-fade", crossFade, 40, false},
    {"growing squares 64", growingSquares64, 30, true},
    {"growing squares 32", growingSquares32, 30, true},
    {"soft wipe", softWipe, 20, true},
    {"slow cross-fade", slowCrossFade, 50, false},
    {"random split rows", randomSplitRows, 20, true},
    {"colour approach band", colourApproachBand, 0, true},
    {"slanted staircase wipe", slantedStaircaseWipe, 30, true},
    {"interleaved stepped fade", interleavedSteppedFade, 50, false},
    {"doors closing", doorsClosing, 40, true},
    {"push from the left", pushFromLeft, 15, true},
    {"mosaic", mosaic, 80, true},
    {"soft growing circle", softGrowingCircle, 40, false},
    {"soft growing star", softGrowingStar, 40, false},
    {"soft double sweep", softDoubleSweep, 40, false},
    {"star window", starWindow, 40, false},
}};

}  // namespace

void runTransition(TransitionContext& c, int effect) {
  c.modalOpen = true;
  c.effectBusy = true;
  c.skipRequest = kSkipNone;
  c.vars.s(script::kSysTransitionCut) = 0;
  if (effect < 0 || c.settings.gMode != 0 || c.settings.skipLevel != 0) effect = 0;
  SurfaceSet& s = c.surfaces;
  if (effect < kEffectCount) {
    const EffectInfo& info = kEffects[static_cast<size_t>(effect)];
    Run run{c, info, c.host.windowContents(), s.previousSurface, s.backSurface, s.workSurface};
    info.run(run);
  }
  if (c.vars.s(script::kSysNovelMode) != 0) copySurface(s.previousSurface, s.backSurface);
  c.modalOpen = false;
  c.effectBusy = false;
}

std::string_view effectName(int effect) {
  return effect >= 0 && effect < kEffectCount ? kEffects[static_cast<size_t>(effect)].name : "none";
}

uint32_t effectPeriodMs(int effect) {
  return effect >= 0 && effect < kEffectCount ? kEffects[static_cast<size_t>(effect)].periodMs : 0;
}

void crossFadeLoop(TransitionContext& c, int step, uint32_t periodMs) {
  SurfaceSet& s = c.surfaces;
  Surface& window = c.host.windowContents();
  startFrameClock(c.host, c.clock);
  int sum = 0;
  do {
    crossFadeScreens(s.previousSurface, s.backSurface, sum, s.workSurface);
    copySurface(window, s.workSurface);
    c.host.present();
    c.host.pumpEvents();
    if (c.skipRequest != kSkipNone) break;
    sum += step * static_cast<int>(nextFrame(c.host, c.clock, periodMs));
  } while (sum <= 256);
  c.modalOpen = false;
  c.effectBusy = false;
  copySurface(window, s.backSurface);
  c.host.present();
}

void mosaicFrame(TransitionContext& c, const Surface& source, int blockSize) {
  Surface& work = c.surfaces.workSurface;
  const int b = std::max(blockSize, 1);
  const int width = std::min(work.width, source.width), height = std::min(work.height, source.height);
  for (int top = 0; top < height; top += b) {
    uint8_t* first = work.row(top);
    const uint8_t* corners = source.row(top);
    for (int left = 0; left < width; left += b) {
      const uint8_t* colour = corners + 3 * left;
      for (int x = left; x < std::min(left + b, width); ++x) std::memcpy(first + 3 * x, colour, 3);
    }
    for (int y = top + 1; y < std::min(top + b, height); ++y) std::memcpy(work.row(y), first, static_cast<size_t>(width) * 3);
  }
  copySurface(c.host.windowContents(), work);
}

void fadeToBackSurface(TransitionContext& c) {
  SurfaceSet& s = c.surfaces;
  const BlendKernels& k = activeBlendKernels();
  const int width = std::min({s.previousSurface.width, s.backSurface.width, s.workSurface.width});
  const int height = std::min({s.previousSurface.height, s.backSurface.height, s.workSurface.height});
  startFrameClock(c.host, c.clock);
  int a = 48;
  do {
    const CrossFadeWeights weights = setCrossFadeWeights(a);
    for (int y = 0; y < height; ++y) {
      crossFadeRow(s.previousSurface.row(y), s.backSurface.row(y), weights, static_cast<size_t>(width) * 3,
                   s.workSurface.row(y), k);
    }
    copySurface(c.host.windowContents(), s.workSurface);
    c.host.present();
    a += 8 * static_cast<int>(nextFrame(c.host, c.clock, 20));
  } while (a < 256);
  copySurface(c.host.windowContents(), s.backSurface);
  c.host.present();
}

void approachRowReference(uint8_t* current, const uint8_t* target, size_t n, uint8_t step) {
  for (size_t i = 0; i < n; ++i) {
    const int from = current[i], to = target[i];
    current[i] = static_cast<uint8_t>(from < to ? std::min(from + step, to) : std::max(from - step, to));
  }
}

// The byte clamped to [current − step, current + step] with saturation is the same move toward the target.
void approachRow(uint8_t* current, const uint8_t* target, size_t n, uint8_t step) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i delta = _mm_set1_epi8(static_cast<char>(step));
  for (; i + 16 <= n; i += 16) {
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + i));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
    const __m128i low = _mm_subs_epu8(from, delta), high = _mm_adds_epu8(from, delta);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(current + i), _mm_min_epu8(_mm_max_epu8(to, low), high));
  }
#endif
  approachRowReference(current + i, target + i, n - i, step);
}

}  // namespace tavrin::graphics
