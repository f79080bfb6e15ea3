// Paints the demo game's pictures: backgrounds (800 × 600) and characters with soft-edged masks.
// Usage: tavrin_demo_pictures OUT_DIR — writes NAME.png for every picture; characters as RGBA.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <png.h>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Colour {
  float r = 0, g = 0, b = 0;
};

Colour mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// A picture with straight (not premultiplied) alpha.
struct Canvas {
  int width, height;
  std::vector<Colour> colour;
  std::vector<float> alpha;
  Canvas(int w, int h) : width(w), height(h), colour(static_cast<size_t>(w) * h), alpha(static_cast<size_t>(w) * h, 0) {}

  void fill(const std::function<Colour(float, float)>& shader) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        colour[idx(x, y)] = shader(x + 0.5f, y + 0.5f);
        alpha[idx(x, y)] = 1;
      }
  }
  // Paints where the signed distance is negative, with a one-pixel soft edge (or `soft` pixels).
  void shape(const std::function<float(float, float)>& distance, const std::function<Colour(float, float)>& shader,
             float soft = 1.0f, float opacity = 1.0f) {
    shapeIn(0, 0, width, height, distance, shader, soft, opacity);
  }
  void shapeIn(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& distance, Colour c,
               float soft = 1.0f, float opacity = 1.0f) {
    shapeIn(x0, y0, x1, y1, distance, [c](float, float) { return c; }, soft, opacity);
  }
  // The same, looking only at the pixels x0 ≤ x < x1, y0 ≤ y < y1 (the shape lies inside them).
  void shapeIn(int x0, int y0, int x1, int y1, const std::function<float(float, float)>& distance,
               const std::function<Colour(float, float)>& shader, float soft = 1.0f, float opacity = 1.0f) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float cover = std::clamp(0.5f - distance(px, py) / soft, 0.0f, 1.0f) * opacity;
        if (cover <= 0) continue;
        const size_t i = idx(x, y);
        const float a = cover + alpha[i] * (1 - cover);
        const Colour c = shader(px, py);
        const Colour under = colour[i];
        colour[i] = {(c.r * cover + under.r * alpha[i] * (1 - cover)) / a, (c.g * cover + under.g * alpha[i] * (1 - cover)) / a,
                     (c.b * cover + under.b * alpha[i] * (1 - cover)) / a};
        alpha[i] = a;
      }
  }
  void shape(const std::function<float(float, float)>& distance, Colour c, float soft = 1.0f, float opacity = 1.0f) {
    shape(distance, [c](float, float) { return c; }, soft, opacity);
  }
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * width + x; }
  // Copies `from` (its colour, fully opaque) onto this canvas with its top-left corner at (x, y).
  void paste(const Canvas& from, int x, int y) {
    for (int j = 0; j < from.height; ++j)
      for (int i = 0; i < from.width; ++i) {
        if (x + i < 0 || x + i >= width || y + j < 0 || y + j >= height) continue;
        colour[idx(x + i, y + j)] = from.colour[from.idx(i, j)];
        alpha[idx(x + i, y + j)] = 1;
      }
  }
  // Writes the coverage of `from` as grey into this canvas at (x, y).
  void pasteCoverage(const Canvas& from, int x, int y, float scale = 1.0f) {
    for (int j = 0; j < from.height; ++j)
      for (int i = 0; i < from.width; ++i) {
        if (x + i < 0 || x + i >= width || y + j < 0 || y + j >= height) continue;
        const float a = from.alpha[from.idx(i, j)] * scale;
        colour[idx(x + i, y + j)] = {a, a, a};
        alpha[idx(x + i, y + j)] = 1;
      }
  }
};

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}
float box(float x, float y, float x0, float y0, float x1, float y1, float radius = 0) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  const float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - radius;
}
// A trapezoid from a top edge (y0, half width w0) to a bottom edge (y1, half width w1) around cx.
float trapezoid(float x, float y, float cx, float y0, float w0, float y1, float w1) {
  const float t = std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f);
  const float half = w0 + (w1 - w0) * t;
  return std::max({std::abs(x - cx) - half, y0 - y, y - y1});
}

float hash(float x, float y) {
  const float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
  return h - std::floor(h);
}
// Smooth value noise in 0..1.
float noise(float x, float y) {
  const float ix = std::floor(x), iy = std::floor(y), fx = x - ix, fy = y - iy;
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  const float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
  return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}
float fractal(float x, float y) {
  float sum = 0, amp = 0.5f;
  for (int i = 0; i < 4; ++i, x *= 2, y *= 2, amp *= 0.5f) sum += amp * noise(x, y);
  return sum;
}
float ridge(float x, float base, float height, float scale, float seed) {
  return base - height * (0.55f * std::sin(x / scale + seed) + 0.3f * std::sin(x / (scale * 0.37f) + seed * 2.1f) +
                          0.15f * std::sin(x / (scale * 0.13f) + seed * 3.7f));
}

// Dusk over mountains and a lake.
Canvas dusk() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    Colour sky = mix(rgb(28, 34, 88), rgb(214, 110, 92), std::pow(y / 360.0f, 1.6f));
    sky = mix(sky, rgb(255, 196, 120), std::pow(std::max(0.0f, 1 - y / 380.0f * 0 - std::abs(y - 350) / 120.0f), 2) * 0.6f);
    const float glow = std::exp(-std::pow(std::hypot(x - 560, y - 330) / 140.0f, 2));
    return mix(sky, rgb(255, 224, 170), glow * 0.8f);
  });
  c.shape([](float x, float y) { return circle(x, y, 560, 318, 34); }, rgb(255, 238, 200), 1.5f);
  for (int i = 0; i < 6; ++i) {
    const float cy = 120.0f + i * 28;
    c.shape([=](float x, float y) { return ellipse(x, y, 140.0f + i * 110, cy, 90, 7); },
            rgb(240, 160, 150), 6.0f, 0.35f);
  }
  c.shape([](float x, float y) { return ridge(x, 330, 60, 90, 1.0f) - y; },
          [](float x, float y) { return mix(rgb(92, 82, 130), rgb(120, 96, 132), (y - 250) / 100); }, 1.0f);
  c.shape([](float x, float y) { return ridge(x, 372, 48, 60, 4.0f) - y; },
          [](float x, float y) { return mix(rgb(52, 48, 92), rgb(70, 58, 96), (y - 320) / 60); }, 1.0f);
  c.shape([](float x, float y) { return 400 - y; },
          [](float x, float y) {
            const float ripple = 0.5f + 0.5f * std::sin(y * 0.9f + std::sin(x * 0.02f) * 3);
            Colour water = mix(rgb(70, 60, 110), rgb(30, 32, 70), (y - 400) / 200);
            const float sun = std::exp(-std::pow((x - 560) / (30 + (y - 400) * 0.5f), 2)) * ripple;
            return mix(water, rgb(255, 200, 150), sun * 0.7f);
          });
  c.shape([](float x, float y) { return ridge(x, 560, 40, 70, 7.0f) - y; }, rgb(22, 22, 40), 1.0f);
  return c;
}

// A night town under the moon.
Canvas night() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    Colour sky = mix(rgb(6, 10, 32), rgb(38, 52, 100), y / 480);
    const float star = hash(std::floor(x / 3), std::floor(y / 3)) > 0.996f ? 0.9f : 0;
    return mix(sky, rgb(255, 255, 240), star * (1 - y / 450));
  });
  c.shape([](float x, float y) { return circle(x, y, 180, 120, 120); }, rgb(140, 160, 210), 60.0f, 0.25f);
  c.shape([](float x, float y) { return circle(x, y, 180, 120, 44); }, rgb(250, 246, 222), 1.5f);
  c.shape([](float x, float y) { return std::max(circle(x, y, 180, 120, 44), -circle(x, y, 162, 108, 40)); },
          rgb(226, 222, 200), 1.5f, 0.4f);
  for (int b = 0; b < 14; ++b) {
    const float x0 = b * 60.0f - 10, w = 40 + hash(b, 3) * 40, top = 300 + hash(b, 7) * 150;
    c.shape([=](float x, float y) { return box(x, y, x0, top, x0 + w, 620); }, rgb(18, 20, 36));
    for (int wy = static_cast<int>(top) + 12; wy < 580; wy += 22)
      for (float wx = x0 + 8; wx + 8 < x0 + w; wx += 14)
        if (hash(wx, wy) > 0.55f)
          c.shape([=](float x, float y) { return box(x, y, wx, wy, wx + 7, wy + 10, 1); }, rgb(255, 214, 130));
  }
  return c;
}

// The end roll's backdrop: a deep blue sky with faint stars and a soft band of light low across it.
Canvas credits() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    Colour sky = mix(rgb(4, 6, 20), rgb(20, 30, 64), y / 600);
    const float star = hash(std::floor(x / 2), std::floor(y / 2)) > 0.997f ? 0.7f : 0;
    const float band = std::exp(-std::pow((y - 470 + 40 * std::sin(x / 130)) / 60, 2));
    return mix(mix(sky, rgb(90, 110, 170), band * 0.5f), rgb(240, 240, 255), star);
  });
  return c;
}

// A classroom by day.
Canvas classroom() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    Colour wall = mix(rgb(236, 226, 206), rgb(214, 200, 176), y / 400);
    return mix(wall, rgb(120, 84, 56), y > 400 ? 1.0f : 0.0f);
  });
  c.shape([](float x, float y) { return 400 - y; },
          [](float x, float y) {
            // Boards run toward a vanishing point above the middle of the room.
            const float u = (x - 400) / (y - 200) * 5 + 100;
            const float plank = u - std::floor(u) < 0.04f ? 0.25f : 0;
            return mix(mix(rgb(150, 104, 66), rgb(104, 70, 44), (y - 400) / 200), rgb(70, 46, 28), plank);
          });
  for (int i = 0; i < 2; ++i) {
    const float x0 = 440.0f + i * 170;
    c.shape([=](float x, float y) { return box(x, y, x0, 70, x0 + 150, 330, 3); }, rgb(236, 240, 244));
    c.shape([=](float x, float y) { return box(x, y, x0 + 8, 78, x0 + 142, 322); },
            [](float x, float y) { return mix(rgb(120, 180, 236), rgb(206, 230, 250), y / 330); });
    c.shape([=](float x, float y) { return ellipse(x, y, x0 + 60, 150, 50, 16); }, rgb(255, 255, 255), 8.0f, 0.8f);
    c.shape([=](float x, float y) { return box(x, y, x0 + 72, 78, x0 + 78, 322); }, rgb(236, 240, 244));
  }
  c.shape([](float x, float y) { return box(x, y, 40, 90, 380, 300, 4); }, rgb(96, 70, 48));
  c.shape([](float x, float y) { return box(x, y, 52, 102, 368, 288); }, rgb(36, 76, 58));
  c.shape([](float x, float y) { return box(x, y, 90, 150, 250, 153); }, rgb(230, 236, 226), 1.0f, 0.7f);
  c.shape([](float x, float y) { return box(x, y, 90, 190, 300, 193); }, rgb(230, 236, 226), 1.0f, 0.7f);
  c.shape([](float x, float y) { return box(x, y, 120, 430, 360, 452, 4); }, rgb(196, 150, 98));
  c.shape([](float x, float y) { return box(x, y, 134, 452, 144, 560); }, rgb(90, 90, 96));
  c.shape([](float x, float y) { return box(x, y, 336, 452, 346, 560); }, rgb(90, 90, 96));
  return c;
}

struct Outfit {
  Colour hair, hairShade, jacket, ribbon, eyes;
  float hairLength;  // how far below the chin the hair falls
};

// A character facing the viewer, centred in a canvas of `width` × 600.
Canvas character(int width, const Outfit& o) {
  Canvas c(width, 600);
  const float cx = width / 2.0f;
  const Colour skin = rgb(252, 224, 206), skinShade = rgb(236, 196, 178);
  c.shape([&](float x, float y) { return ellipse(x, y, cx, 190 + o.hairLength / 2, 94, 104 + o.hairLength / 2); },
          o.hairShade, 1.5f);
  c.shape([&](float x, float y) { return trapezoid(x, y, cx, 330, 60, 610, 132); },
          [&](float x, float y) { return mix(o.jacket, mix(o.jacket, rgb(0, 0, 0), 0.3f), std::abs(x - cx) / 140); });
  c.shape([&](float x, float y) { return trapezoid(x, y, cx, 330, 26, 420, 8); }, rgb(250, 250, 252));
  for (float side : {-1.0f, 1.0f}) {
    c.shape([&](float x, float y) { return trapezoid(y, x * side, 372, cx * side + 2, 4, cx * side + 26, 16); },
            o.ribbon, 1.2f);
  }
  c.shape([&](float x, float y) { return circle(x, y, cx, 372, 7); }, mix(o.ribbon, rgb(0, 0, 0), 0.25f), 1.2f);
  c.shape([&](float x, float y) { return box(x, y, cx - 18, 280, cx + 18, 340, 8); }, skinShade);
  c.shape([&](float x, float y) { return ellipse(x, y, cx, 220, 70, 84); },
          [&](float x, float y) { return mix(skin, skinShade, std::pow((y - 200) / 110, 2)); }, 1.5f);
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 28;
    c.shape([&](float x, float y) { return ellipse(x, y, ex, 226, 13, 17); }, rgb(255, 255, 255), 1.2f);
    c.shape([&](float x, float y) { return ellipse(x, y, ex, 228, 10, 14); },
            [&](float x, float y) { return mix(o.eyes, mix(o.eyes, rgb(0, 0, 0), 0.5f), (232 - y) / 14); }, 1.2f);
    c.shape([&](float x, float y) { return circle(x, y, ex - 3, 222, 3.5f); }, rgb(255, 255, 255), 1.0f);
    c.shape([&](float x, float y) { return box(x, y, ex - 15, 207, ex + 15, 210, 1.5f); }, o.hairShade, 1.0f);
    c.shape([&](float x, float y) { return ellipse(x, y, ex + side * 6, 252, 12, 5); }, rgb(255, 170, 170), 5.0f, 0.4f);
  }
  c.shape([&](float x, float y) { return ellipse(x, y, cx, 268, 9, 3); }, rgb(200, 110, 110), 1.2f);
  for (float side : {-1.0f, 1.0f}) {  // locks beside the face
    c.shape([&](float x, float y) { return trapezoid(x, y, cx + side * 72, 165, 14, 300, 5); }, o.hair, 1.5f);
  }
  // Fringe: a cap of hair with scallops over the forehead.
  c.shape([&](float x, float y) {
            const float cap = ellipse(x, y, cx, 178, 80, 74);
            const float cut = y - (196 + 10 * std::abs(std::sin((x - cx) / 17)));
            return std::max(cap, cut);
          },
          [&](float x, float y) {
            const float shine = std::exp(-std::pow((y - 140) / 10, 2)) * (0.5f + 0.5f * std::sin(x / 9));
            return mix(o.hair, rgb(255, 255, 255), shine * 0.25f);
          },
          1.5f);
  return c;
}

// The system pictures keep colour and coverage in one opaque picture: the colour rows on top, the same
// rows' coverage below as grey.
Canvas colourOverMask(const Canvas& c) {
  Canvas out(c.width, c.height * 2);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const float a = c.alpha[c.idx(x, y)];
      out.colour[out.idx(x, y)] = c.colour[c.idx(x, y)];
      out.colour[out.idx(x, y + c.height)] = {a, a, a};
      out.alpha[out.idx(x, y)] = out.alpha[out.idx(x, y + c.height)] = 1;
    }
  return out;
}

// The text window: a rounded, translucent night-blue panel with a fine light frame and a faint line under
// the name row. The column at the right (x 734–757) is left plain for the quick buttons. `opacity` makes
// the light style (sys_tw) or the dark one (sys_tw2).
Canvas textWindow(float opacity) {
  Canvas c(776, 170);
  auto body = [](float x, float y) { return box(x, y, 2, 2, 774, 168, 16); };
  c.shape(body, [](float x, float y) {
    const float t = y / 170.0f;
    return mix(mix(rgb(34, 46, 96), rgb(12, 16, 40), t), rgb(40, 30, 80), 0.25f * x / 776.0f);
  }, 1.5f, opacity);
  c.shape([&](float x, float y) { return std::abs(body(x, y) + 2.5f) - 0.8f; }, rgb(190, 205, 255), 1.0f, 0.85f);
  c.shape([](float x, float y) { return box(x, y, 24, 49, 330, 50.2f); },
          [](float x, float) { return mix(rgb(170, 190, 255), rgb(40, 50, 110), (x - 24) / 306.0f); }, 1.0f, 0.6f);
  return colourOverMask(c);
}

// The click-wait icon: 15 frames of a small chevron that bobs and glows.
Canvas clickIcon() {
  Canvas strip(15 * 24, 25);
  for (int k = 0; k < 15; ++k) {
    const float phase = k / 15.0f * 6.2831853f;
    const float x0 = k * 24.0f, dy = 3.0f * std::sin(phase);
    const Colour glow = mix(rgb(150, 180, 255), rgb(255, 255, 255), 0.5f + 0.5f * std::cos(phase));
    strip.shape([=](float x, float y) { return trapezoid(x, y, x0 + 12, 7 + dy, 8, 17 + dy, 1); }, glow, 1.2f);
  }
  return colourOverMask(strip);
}

// The two picture characters: a heart and a musical note, white on black (the blue byte is the coverage).
Canvas pictureCharacters() {
  Canvas c(48, 24);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  auto heart = [](float x, float y) {
    const float lobes = std::min(circle(x, y, 8, 9, 4.6f), circle(x, y, 16, 9, 4.6f));
    return std::min(lobes, trapezoid(x, y, 12, 10, 8.6f, 20.5f, 0.4f));
  };
  c.shape(heart, rgb(255, 255, 255), 1.0f);
  auto note = [](float x, float y) {
    const float head = ellipse(x, y, 24 + 8, 17, 4.2f, 3.2f);
    const float stem = box(x, y, 24 + 11, 4, 24 + 12.6f, 17);
    const float flag = box(x, y, 24 + 11, 4, 24 + 17, 6.5f, 1);
    return std::min({head, stem, flag});
  };
  c.shape(note, rgb(255, 255, 255), 1.0f);
  return c;
}

// The plate of a list choice: a translucent night-blue bar with a light frame and a soft sheen, matching
// the text window.
Canvas choicePlate() {
  Canvas c(440, 48);
  auto body = [](float x, float y) { return box(x, y, 3, 3, 437, 45, 12); };
  c.shape(body, [](float x, float y) {
    const float sheen = std::exp(-std::pow((y - 12) / 9.0f, 2)) * 0.35f;
    return mix(mix(rgb(30, 42, 92), rgb(14, 18, 46), y / 48.0f), rgb(120, 140, 220), sheen);
  }, 1.5f, 0.82f);
  c.shape([&](float x, float y) { return std::abs(body(x, y) + 2.0f) - 0.7f; }, rgb(200, 214, 255), 1.0f, 0.9f);
  return colourOverMask(c);
}

// The places of the town map, shared by the map script's areas (see demo/scripts/map.txt).
struct Place {
  float x0, y0, x1, y1;
};
constexpr Place kSchool{40, 60, 330, 270}, kPark{360, 50, 640, 300}, kShops{120, 300, 360, 400},
    kHome{660, 120, 780, 300};

// A hand-drawn town map: meadows, a river with a bridge, roads, the school, the park, the shops and a
// house. `lit` draws the evening-lamp version used while a place is pointed at.
Canvas townMap(bool lit) {
  Canvas c(800, 600);
  const float glow = lit ? 1.0f : 0.0f;
  auto tone = [glow](Colour k) { return mix(k, mix(k, rgb(255, 236, 170), 0.35f), glow); };
  c.fill([&](float x, float y) {
    const float n = fractal(x / 90, y / 90);
    return tone(mix(rgb(176, 204, 132), rgb(214, 222, 160), n));
  });
  auto river = [](float x, float y) { return std::abs(x - (350 + 60 * std::sin(y / 90.0f) - y * 0.2f)) - 20; };
  c.shape(river, [&](float x, float y) { return tone(mix(rgb(96, 150, 206), rgb(150, 196, 236), fractal(x / 30, y / 30))); }, 1.5f);
  for (float ry : {285.0f, 410.0f}) {  // roads across, with the bridge where they meet the river
    c.shape([=](float x, float y) { return std::abs(y - ry - 8 * std::sin(x / 120.0f)) - 7; }, tone(rgb(226, 208, 168)), 1.2f);
  }
  c.shape([](float x, float y) { return std::abs(x - 600 - 0.1f * y) - 6; }, tone(rgb(226, 208, 168)), 1.2f);
  // The school: a long building with a clock and rows of windows, a yard before it.
  c.shape([](float x, float y) { return box(x, y, 60, 190, 310, 262, 6); }, tone(rgb(200, 176, 130)), 1.0f);
  c.shape([](float x, float y) { return box(x, y, 70, 96, 300, 182, 3); }, tone(rgb(238, 232, 220)), 1.0f);
  c.shape([](float x, float y) { return trapezoid(x, y, 185, 72, 60, 98, 125); }, tone(rgb(150, 70, 60)), 1.0f);
  c.shape([](float x, float y) { return circle(x, y, 185, 86, 9); }, tone(rgb(250, 250, 240)), 1.0f);
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 8; ++k) {
      const float wx = 82.0f + k * 27, wy = 110.0f + row * 34;
      c.shape([=](float x, float y) { return box(x, y, wx, wy, wx + 16, wy + 20, 1); }, tone(rgb(120, 170, 214)), 1.0f);
    }
  // The park: a pond, paths and round trees.
  c.shape([](float x, float y) { return box(x, y, 372, 62, 628, 270, 24); }, tone(rgb(120, 176, 96)), 2.0f);
  c.shape([](float x, float y) { return ellipse(x, y, 500, 170, 60, 34); }, tone(rgb(90, 160, 214)), 1.5f);
  for (int t = 0; t < 14; ++t) {
    const float a = t / 14.0f * 6.2831853f, tx = 500 + 104 * std::cos(a), ty = 166 + 78 * std::sin(a);
    c.shape([=](float x, float y) { return circle(x, y, tx + 2, ty + 3, 13); }, tone(rgb(60, 96, 52)), 3.0f, 0.5f);
    c.shape([=](float x, float y) { return circle(x, y, tx, ty, 12); },
            [=](float x, float y) { return tone(mix(rgb(70, 140, 64), rgb(140, 196, 100), (ty - y + 12) / 24)); }, 1.2f);
  }
  // The shops: a row of small houses with coloured awnings.
  const Colour awnings[] = {rgb(220, 90, 80), rgb(90, 140, 210), rgb(240, 190, 70), rgb(120, 180, 110)};
  for (int k = 0; k < 4; ++k) {
    const float sx = 140.0f + k * 54;
    c.shape([=](float x, float y) { return box(x, y, sx, 330, sx + 44, 380, 2); }, tone(rgb(236, 226, 204)), 1.0f);
    c.shape([=](float x, float y) { return trapezoid(x, y, sx + 22, 322, 20, 340, 26); }, tone(awnings[k]), 1.0f);
  }
  // The house: a little roof over a door, a garden.
  c.shape([](float x, float y) { return box(x, y, 680, 190, 760, 270, 3); }, tone(rgb(244, 234, 210)), 1.0f);
  c.shape([](float x, float y) { return trapezoid(x, y, 720, 140, 4, 194, 54); }, tone(rgb(110, 80, 150)), 1.0f);
  c.shape([](float x, float y) { return box(x, y, 712, 236, 728, 270, 2); }, tone(rgb(140, 96, 60)), 1.0f);
  if (lit) {  // a warm rim around every place
    for (const Place& p : {kSchool, kPark, kShops, kHome}) {
      c.shape([=](float x, float y) { return std::abs(box(x, y, p.x0 + 4, p.y0 + 4, p.x1 - 4, p.y1 - 4, 14)) - 2; },
              rgb(255, 214, 120), 2.5f, 0.9f);
    }
  }
  return c;
}

// Objects: a paper plane (64 × 64) and a petal (32 × 32), each over its grey mask.
Canvas paperPlane() {
  Canvas c(64, 64);
  auto wing = [](float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    // The distance sign of a triangle: negative inside (edges taken counter-clockwise).
    auto edge = [&](float x0, float y0, float x1, float y1) {
      const float nx = y1 - y0, ny = x0 - x1, len = std::hypot(nx, ny);
      return ((x - x0) * nx + (y - y0) * ny) / len;
    };
    return std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
  };
  c.shape([&](float x, float y) { return wing(x, y, 4, 30, 60, 6, 30, 36); }, rgb(250, 250, 244));
  c.shape([&](float x, float y) { return wing(x, y, 30, 36, 60, 6, 28, 58); }, rgb(206, 214, 230));
  c.shape([&](float x, float y) { return wing(x, y, 30, 36, 60, 6, 34, 44); }, rgb(160, 172, 200));
  return colourOverMask(c);
}

Canvas petal() {
  Canvas c(32, 32);
  c.shape([](float x, float y) {
    const float u = (x - 16) * 0.8f + (y - 16) * 0.6f, v = -(x - 16) * 0.6f + (y - 16) * 0.8f;
    return ellipse(u, v, 0, 0, 13, 7);
  }, [](float x, float y) { return mix(rgb(255, 214, 226), rgb(236, 140, 170), (x + y) / 64.0f); }, 1.5f);
  return colourOverMask(c);
}

// The demo's animations, frame by frame. The clip (320 × 240, 40 frames): a shooting star crosses the
// night sky (partial frames), the sky holds (repeated frames), the moon rises over a changing sky (key
// frames). The half-size clip for animq (200 × 150, 24 frames): a turning pinwheel (key frames).
Canvas clipFrame(int k) {
  Canvas c(320, 240);
  const float dawn = k < 15 ? 0.0f : k < 35 ? 0.15f : 0.15f + 0.12f * (k - 34);
  c.fill([&](float, float y) { return mix(mix(rgb(8, 10, 36), rgb(40, 40, 90), y / 240), rgb(200, 120, 90), dawn * y / 240); });
  for (int i = 0; i < 24; ++i) {
    const float sx = 13.0f + std::fmod(i * 97.0f, 300.0f), sy = 10.0f + std::fmod(i * 53.0f, 150.0f);
    c.shape([&](float x, float y) { return circle(x, y, sx, sy, 1.1f); }, rgb(230, 230, 255));
  }
  const int star = k < 10 ? k : k >= 15 && k < 30 ? k - 15 : -1;
  if (star >= 0) {
    const float hx = 40 + 24.0f * star, hy = 30 + 9.0f * star;
    c.shape([&](float x, float y) { return circle(x, y, hx, hy, 3.5f); }, rgb(255, 250, 220));
    c.shape([&](float x, float y) { return box(x, y, hx - 22, hy - 1.5f, hx - 3, hy + 1.5f); }, rgb(200, 200, 255), 1.0f,
            0.6f);
  }
  const float moonY = k < 35 ? 200.0f : 200.0f - 12.0f * (k - 34);
  c.shape([&](float x, float y) { return circle(x, y, 250, moonY, 26); }, rgb(250, 236, 190));
  c.shape([](float x, float y) { return ridge(x, 215, 14, 40, 2.0f) - y; }, rgb(12, 14, 24));
  return c;
}

Canvas pinwheelFrame(int k) {
  Canvas c(200, 150);
  c.fill([](float x, float y) { return mix(rgb(250, 246, 236), rgb(210, 226, 240), (x + y) / 350); });
  const float turn = k * 6.2831853f / 24 / 4;
  for (int blade = 0; blade < 4; ++blade) {
    const float a = turn + blade * 1.5707963f;
    const Colour colours[] = {rgb(230, 60, 70), rgb(250, 190, 40), rgb(60, 160, 90), rgb(60, 110, 210)};
    c.shape([&](float x, float y) {
      const float u = (x - 100) * std::cos(a) + (y - 75) * std::sin(a), v = -(x - 100) * std::sin(a) + (y - 75) * std::cos(a);
      return ellipse(u, v, 28, 8, 30, 14);
    }, colours[blade]);
  }
  c.shape([](float x, float y) { return circle(x, y, 100, 75, 6); }, rgb(80, 60, 50));
  return c;
}

// Block letters for the system pages' titles and buttons: 5 × 7 cells, each cell a rounded square.
const char* letterRows(char c) {
  switch (c) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'C': return " #####    #    #    #    #     ####";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'I': return "#####  #    #    #    #    #  #####";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### ### # ## # ##   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'S': return " #####    #     ###     #    ##### ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'V': return "#   ##   ##   ##   ##   # # #   #  ";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    case 'G': return " #####    #    # ####   ##   # ####";
    case 'N': return "#   ###  ## # ## # ##  ###   ##   #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'U': return "#   ##   ##   ##   ##   ##   # ### ";
    case 'X': return "#   ##   # # #   #   # # #   ##   #";
    default: return "                                   ";
  }
}

// Draws `text` in block letters with cell size `cell`, the top-left corner at (x, y).
void lettering(Canvas& c, const std::string& text, float x, float y, float cell, Colour colour, float opacity = 1.0f) {
  for (size_t k = 0; k < text.size(); ++k) {
    const char* rows = letterRows(text[k]);
    const float lx = x + k * 6 * cell;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col) {
        if (rows[r * 5 + col] != '#') continue;
        const float x0 = lx + col * cell, y0 = y + r * cell;
        c.shapeIn(static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x0 + cell) + 3,
                  static_cast<int>(y0 + cell) + 3,
                  [=](float px, float py) { return box(px, py, x0, y0, x0 + cell, y0 + cell, cell * 0.1f); }, colour,
                  1.0f, opacity);
      }
  }
}

float textWidth(const std::string& text, float cell) { return (text.size() * 6 - 1) * cell; }

// The pages behind the load and save lists: a soft paper page with a title band, a panel behind the 20
// rows (x 28–728, y 130–510) and the band y 544–579 left plain for the page tabs.
Canvas slotListPage(const std::string& title, Colour accent) {
  Canvas c(800, 600);
  c.fill([=](float x, float y) {
    const Colour paper = mix(rgb(236, 232, 222), rgb(214, 208, 196), y / 600);
    return mix(paper, accent, 0.08f + 0.05f * fractal(x / 90, y / 90));
  });
  c.shapeIn(0, 0, 800, 110, [](float x, float y) { return box(x, y, -20, 14, 820, 98); },
            [=](float x, float y) { return mix(accent, mix(accent, rgb(20, 24, 40), 0.5f), y / 100); }, 1.0f, 0.92f);
  c.shapeIn(0, 0, 800, 110, [](float x, float y) { return std::abs(y - 92) - 1.2f; }, rgb(250, 240, 210), 1.0f, 0.8f);
  lettering(c, title, 40, 30, 7, rgb(255, 250, 236));
  c.shapeIn(14, 116, 746, 526, [](float x, float y) { return box(x, y, 18, 120, 742, 522, 12); },
            rgb(120, 110, 96), 10.0f, 0.35f);
  c.shapeIn(14, 116, 746, 526, [](float x, float y) { return box(x, y, 20, 122, 736, 516, 10); },
            [](float x, float y) {
              const int row = static_cast<int>((y - 130) / 19);
              const Colour base = rgb(252, 250, 244);
              return y >= 130 && y < 510 && row % 2 == 1 ? mix(base, rgb(226, 230, 240), 0.6f) : base;
            });
  c.shapeIn(14, 116, 746, 526, [](float x, float y) { return std::abs(box(x, y, 20, 122, 736, 516, 10)) - 0.8f; },
            accent, 1.0f, 0.8f);
  return c;
}

// The edit screen's buttons and its waste bin, drawn on `c` (lit: the glowing versions of "sl_parts").
void editButton(Canvas& c, float x0, float y0, const std::string& caption, bool lit) {
  auto body = [=](float x, float y) { return box(x, y, x0 + 2, y0 + 2, x0 + 94, y0 + 46, 10); };
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 96, static_cast<int>(y0) + 48, body,
            [=](float, float y) {
              const float t = (y - y0) / 48;
              return lit ? mix(rgb(255, 214, 120), rgb(226, 120, 40), t) : mix(rgb(96, 112, 170), rgb(44, 54, 100), t);
            }, 1.2f);
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 96, static_cast<int>(y0) + 48,
            [=](float x, float y) { return std::abs(body(x, y) + 1.5f) - 0.7f; },
            lit ? rgb(255, 250, 220) : rgb(200, 210, 255), 1.0f, 0.9f);
  const float cell = 3;
  lettering(c, caption, x0 + (96 - textWidth(caption, cell)) / 2, y0 + 13, cell,
            lit ? rgb(70, 30, 0) : rgb(240, 244, 255));
}

// A save as a small card with a corner folded and three lines of text; lit: warm and glowing.
Canvas saveIcon(bool lit) {
  Canvas c(48, 40);
  if (lit) c.shape([](float x, float y) { return box(x, y, 6, 3, 42, 37, 6); }, rgb(255, 200, 90), 6.0f, 0.7f);
  auto card = [](float x, float y) { return std::max(box(x, y, 9, 5, 39, 35, 3), (x - 39) + (5 - y) + 9); };
  c.shape(card, [=](float, float y) {
    return lit ? mix(rgb(255, 250, 220), rgb(255, 210, 120), y / 40) : mix(rgb(246, 246, 252), rgb(196, 204, 226), y / 40);
  }, 1.2f);
  c.shape([&](float x, float y) { return std::abs(card(x, y) + 1.0f) - 0.6f; }, lit ? rgb(190, 100, 20) : rgb(70, 84, 140));
  for (int i = 0; i < 3; ++i) {
    const float ly = 16.0f + i * 6;
    c.shape([=](float x, float y) { return box(x, y, 14, ly, i == 2 ? 26 : 34, ly + 2, 1); },
            lit ? rgb(200, 110, 30) : rgb(110, 124, 170));
  }
  return c;
}

// The edit screen: a title, the copy, move and close buttons (y 20–67), the waste bin (684–796 × 22–132),
// the frames of the 4 × 2 × 10 grid and the strip y 580–609 for a slot's text.
Canvas slotEditPage() {
  const Colour accent = rgb(70, 90, 150);
  Canvas c(800, 600);
  c.fill([=](float x, float y) {
    const Colour paper = mix(rgb(232, 234, 240), rgb(204, 208, 220), y / 600);
    return mix(paper, accent, 0.06f + 0.05f * fractal(x / 80, y / 80));
  });
  lettering(c, "EDIT", 30, 26, 7, rgb(60, 74, 130));
  editButton(c, 329, 20, "COPY", false);
  editButton(c, 446, 20, "MOVE", false);
  editButton(c, 563, 20, "CLOSE", false);
  // The waste bin: a can with a lid and ribs.
  c.shapeIn(684, 22, 796, 132, [](float x, float y) { return box(x, y, 686, 24, 794, 130, 14); }, rgb(180, 60, 60), 8.0f, 0.25f);
  c.shapeIn(684, 22, 796, 132, [](float x, float y) { return trapezoid(x, y, 740, 52, 28, 124, 22); },
            [](float x, float) { return mix(rgb(150, 156, 170), rgb(96, 102, 118), std::abs(x - 740) / 28); }, 1.2f);
  c.shapeIn(684, 22, 796, 132, [](float x, float y) { return box(x, y, 704, 40, 776, 50, 4); }, rgb(120, 126, 140), 1.2f);
  c.shapeIn(684, 22, 796, 132, [](float x, float y) { return box(x, y, 730, 32, 750, 40, 3); }, rgb(120, 126, 140), 1.2f);
  for (int i = -1; i <= 1; ++i) {
    c.shapeIn(684, 22, 796, 132, [=](float x, float y) { return box(x, y, 738 + i * 12, 60, 742 + i * 12, 116, 2); },
              rgb(80, 86, 100), 1.0f);
  }
  // The grid's frames: four groups of two columns by ten rows.
  for (int g = 0; g < 4; ++g) {
    const float gx = g * 208.0f + 4;
    c.shapeIn(static_cast<int>(gx) - 2, 144, static_cast<int>(gx) + 166, 576,
              [=](float x, float y) { return box(x, y, gx, 146, gx + 162, 572, 8); }, rgb(250, 251, 255), 1.2f, 0.85f);
    c.shapeIn(static_cast<int>(gx) - 2, 144, static_cast<int>(gx) + 166, 576,
              [=](float x, float y) { return std::abs(box(x, y, gx, 146, gx + 162, 572, 8)) - 0.7f; }, accent, 1.0f, 0.7f);
    for (int col = 0; col < 2; ++col)
      for (int r = 0; r < 10; ++r) {
        const float sx = col * 105.0f + g * 208 + 10, sy = r * 42.0f + 152;
        c.shapeIn(static_cast<int>(sx) - 1, static_cast<int>(sy) - 1, static_cast<int>(sx) + 50, static_cast<int>(sy) + 42,
                  [=](float x, float y) { return std::abs(box(x, y, sx + 1, sy + 1, sx + 47, sy + 39, 5)) - 0.6f; },
                  rgb(150, 160, 190), 1.0f, 0.9f);
      }
  }
  // The strip for the slot's text.
  c.shapeIn(24, 576, 736, 600, [](float x, float y) { return box(x, y, 26, 578, 734, 620, 6); }, rgb(252, 252, 255), 1.2f);
  return c;
}

// "sl_parts" (96 × 368): rows 144–183 the lit icon and its mask, 184–223 the icon and its mask, 224–271
// the edit buttons' mask, 272–319 the lit copy button, 320–367 the lit move button.
Canvas slotParts() {
  Canvas c(96, 368);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  const Canvas lit = saveIcon(true), plain = saveIcon(false);
  c.paste(lit, 0, 144);
  c.pasteCoverage(lit, 48, 144);
  c.paste(plain, 0, 184);
  c.pasteCoverage(plain, 48, 184);
  Canvas mask(96, 48);
  mask.shape([](float x, float y) { return box(x, y, 2, 2, 94, 46, 10); }, rgb(255, 255, 255), 1.2f);
  c.pasteCoverage(mask, 0, 224);
  Canvas copy(96, 48), move(96, 48);
  editButton(copy, 0, 0, "COPY", true);
  editButton(move, 0, 0, "MOVE", true);
  c.paste(copy, 0, 272);
  c.paste(move, 0, 320);
  return c;
}

// "sys_qbtn" (184 × 110). Each button's art keeps to columns 8–23 of its 24-pixel column, so the reads
// that overlap (the gauge's mask at 24–47 and the normal buttons at 40–63, the gauge's colours at 64–87
// and 104–127 and the hovered and lit buttons at 80–103 and 120–143) each see only their own part.
// Buttons: the backlog (rows 3–31), automatic advance (rows 49–67), skip (rows 78–101); the gauge is the
// bar at columns 8–15 with a notch every 11 rows.
enum class QuickLook { Mask, Normal, Hovered, On };

void quickButtonArt(Canvas& c, float x0, QuickLook look) {
  struct Button {
    float top, bottom;
  };
  const Button buttons[] = {{3, 31}, {49, 67}, {78, 101}};
  const Colour plate = look == QuickLook::On ? rgb(236, 150, 50) : look == QuickLook::Hovered ? rgb(110, 140, 230) : rgb(40, 52, 100);
  const Colour ink = look == QuickLook::On ? rgb(255, 250, 230) : rgb(230, 236, 255);
  for (int b = 0; b < 3; ++b) {
    const float top = buttons[b].top, bottom = buttons[b].bottom;
    auto body = [=](float x, float y) { return box(x, y, x0 + 8.5f, top, x0 + 23.5f, bottom, 4); };
    if (look == QuickLook::Mask) {
      c.shapeIn(static_cast<int>(x0) + 8, static_cast<int>(top) - 1, static_cast<int>(x0) + 24, static_cast<int>(bottom) + 1,
                body, rgb(255, 255, 255), 1.0f);
      continue;
    }
    c.shapeIn(static_cast<int>(x0) + 8, static_cast<int>(top) - 1, static_cast<int>(x0) + 24, static_cast<int>(bottom) + 1,
              body, plate, 1.0f);
    const float cx = x0 + 16, cy = (top + bottom) / 2;
    if (b == 0) {  // the backlog: lines of text
      for (int i = -1; i <= 1; ++i)
        c.shapeIn(static_cast<int>(x0) + 8, static_cast<int>(top), static_cast<int>(x0) + 24, static_cast<int>(bottom),
                  [=](float x, float y) { return box(x, y, cx - 4, cy + i * 6 - 1, cx + (i == 1 ? 1 : 4), cy + i * 6 + 1, 0.5f); },
                  ink, 1.0f);
    } else {  // automatic advance: one triangle; skip: two
      const int count = b == 1 ? 1 : 2;
      for (int i = 0; i < count; ++i) {
        const float tx = count == 1 ? cx - 3 : cx - 5 + i * 5;
        c.shapeIn(static_cast<int>(x0) + 8, static_cast<int>(top), static_cast<int>(x0) + 24, static_cast<int>(bottom),
                  [=](float x, float y) { return std::max({tx - x, std::abs(y - cy) * 1.3f + (x - tx) - 5.5f}); }, ink, 1.0f);
      }
    }
  }
}

Canvas quickButtons() {
  Canvas c(184, 110);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  Canvas strong(184, 110), faint(184, 110);
  quickButtonArt(strong, 0, QuickLook::Mask);
  c.pasteCoverage(strong, 0, 0);
  c.pasteCoverage(strong, 160, 0, 0.55f);
  quickButtonArt(c, 40, QuickLook::Normal);
  quickButtonArt(c, 80, QuickLook::Hovered);
  quickButtonArt(c, 120, QuickLook::On);
  // The gauge: its mask (24–47), the first colour (64–87, the speed reached) and the second (104–127).
  for (int y = 0; y < 110; ++y)
    for (int x = 8; x < 16; ++x) {
      const bool notch = y % 11 == 10;
      const float cover = x == 8 || x == 15 ? 0.5f : 0.9f;
      c.colour[c.idx(24 + x, y)] = {cover, cover, cover};
      c.colour[c.idx(64 + x, y)] = notch ? rgb(200, 90, 20) : mix(rgb(255, 200, 90), rgb(255, 140, 40), y / 110.0f);
      c.colour[c.idx(104 + x, y)] = notch ? rgb(20, 26, 60) : rgb(60, 72, 130);
    }
  return c;
}

// "sys_bl_bar" (128 × 570): the backlog's scroll bar, colour in columns 0–31 and its mask in 96–127: the
// up arrow (rows 0–19), the track (20–549) and the down arrow (550–569).
Canvas backlogBar() {
  Canvas colour(32, 570);
  // A triangle 10 pixels high around (16, cy), its point up or down.
  auto arrow = [](float x, float y, float cy, bool up) {
    const float fromPoint = up ? y - (cy - 5) : (cy + 5) - y;
    return std::max(std::abs(x - 16) * 1.2f - fromPoint, fromPoint - 10);
  };
  colour.shape([](float x, float y) { return box(x, y, 4, 21, 28, 549, 10); },
               [](float x, float) { return mix(rgb(60, 70, 120), rgb(30, 36, 70), std::abs(x - 16) / 12); }, 1.2f, 0.75f);
  for (int a = 0; a < 2; ++a) {
    const float top = a == 0 ? 0.0f : 550.0f;
    colour.shape([=](float x, float y) { return box(x, y, 3, top + 1, 29, top + 19, 5); }, rgb(90, 110, 190), 1.2f, 0.85f);
    colour.shape([=](float x, float y) { return arrow(x, y, top + 10, a == 0); }, rgb(240, 244, 255), 1.0f);
  }
  Canvas c(128, 570);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  c.paste(colour, 0, 0);
  c.pasteCoverage(colour, 96, 0);
  return c;
}

// "sys_bl_cur" (24 × 60): the thumb, colour rows 0–29 over its mask.
Canvas backlogThumb() {
  Canvas c(24, 30);
  c.shape([](float x, float y) { return box(x, y, 2, 1, 22, 29, 7); },
          [](float x, float y) { return mix(rgb(255, 226, 150), rgb(230, 150, 60), y / 30); }, 1.2f);
  c.shape([](float x, float y) { return std::abs(box(x, y, 2, 1, 22, 29, 7) + 1.2f) - 0.6f; }, rgb(255, 250, 230));
  return colourOverMask(c);
}

// "sys_blVR.bmp" (72 × 36): the voice icon, plain and lit side by side, colour rows 0–17 over the mask.
Canvas backlogVoiceIcon() {
  Canvas c(72, 18);
  for (int f = 0; f < 2; ++f) {
    const float x0 = f * 36.0f;
    const Colour plate = f == 0 ? rgb(70, 96, 180) : rgb(240, 160, 60);
    c.shape([=](float x, float y) { return box(x, y, x0 + 1, 1, x0 + 35, 17, 6); }, plate, 1.0f, 0.9f);
    c.shape([=](float x, float y) {
      const float body = box(x, y, x0 + 8, 6, x0 + 12, 12, 0.5f);
      const float cone = std::max(trapezoid(y, x, 9, x0 + 11, 3, x0 + 18, 7), x0 + 11 - x);
      return std::min(body, cone);
    }, rgb(255, 255, 255));
    for (int w = 0; w < 2; ++w)
      c.shape([=](float x, float y) {
        return std::max(std::abs(circle(x, y, x0 + 18, 9, 5.0f + w * 4)) - 0.8f, x0 + 19 - x);
      }, rgb(255, 255, 255), 1.0f, 0.9f);
  }
  return colourOverMask(c);
}

// ---- The town map, the schedule chart and the selection tree ----

// Copies `src` into `dest` at (x, y): its colour, or (asMask) its coverage as grey. `dest` stays opaque.
void paste(Canvas& dest, const Canvas& src, int x, int y, bool asMask) {
  for (int r = 0; r < src.height; ++r)
    for (int k = 0; k < src.width; ++k) {
      if (x + k < 0 || x + k >= dest.width || y + r < 0 || y + r >= dest.height) continue;
      const float a = src.alpha[src.idx(k, r)];
      dest.colour[dest.idx(x + k, y + r)] = asMask ? Colour{a, a, a} : mix(rgb(0, 0, 0), src.colour[src.idx(k, r)], a > 0 ? 1.0f : 0.0f);
      dest.alpha[dest.idx(x + k, y + r)] = 1;
    }
}
void pasteWithMask(Canvas& dest, const Canvas& src, int x, int y, int maskX, int maskY) {
  paste(dest, src, x, y, false);
  paste(dest, src, maskX, maskY, true);
}

// Seven-segment digits and "/" for the chart's dates: the distance to the text's strokes.
float digitText(float x, float y, const char* text, float x0, float y0, float h) {
  static const unsigned char kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  const float w = h * 0.5f, t = h * 0.09f, pitch = w + h * 0.28f;
  float d = 1e9f;
  for (int i = 0; text[i]; ++i) {
    const float cx = x0 + i * pitch;
    if (text[i] == '/') {
      const float u = (x - cx - w / 2) + (y - y0 - h / 2) * 0.45f;
      d = std::min(d, std::max(std::abs(u) - t, std::abs(y - y0 - h / 2) - h / 2));
      continue;
    }
    const unsigned bits = kSegments[text[i] - '0'];
    const float seg[7][4] = {{cx, y0, cx + w, y0},         {cx + w, y0, cx + w, y0 + h / 2}, {cx + w, y0 + h / 2, cx + w, y0 + h},
                             {cx, y0 + h, cx + w, y0 + h}, {cx, y0 + h / 2, cx, y0 + h},     {cx, y0, cx, y0 + h / 2},
                             {cx, y0 + h / 2, cx + w, y0 + h / 2}};
    for (int sgm = 0; sgm < 7; ++sgm)
      if (bits & (1u << sgm)) d = std::min(d, box(x, y, seg[sgm][0] - t, seg[sgm][1] - t, seg[sgm][2] + t, seg[sgm][3] + t, t));
  }
  return d;
}

// The five places, by the centres of their markers (location 1–5).
constexpr float kPlaceX[5] = {251, 215, 405, 613, 557}, kPlaceY[5] = {241, 371, 427, 332, 171};
const Colour kPlaceColour[5] = {rgb(220, 90, 80), rgb(90, 150, 220), rgb(120, 180, 100), rgb(240, 180, 60), rgb(170, 110, 200)};

// The town of the map screen: hills, a river, the roads between the five places and a landmark at each.
Canvas placesMap() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    const float n = fractal(x / 110, y / 110);
    return mix(mix(rgb(190, 214, 150), rgb(226, 230, 176), n), rgb(240, 226, 190), y / 1200);
  });
  c.shape([](float x, float y) { return std::abs(y - (500 + 40 * std::sin(x / 110.0f))) - 26; },
          [](float x, float y) { return mix(rgb(100, 156, 210), rgb(160, 200, 236), fractal(x / 30, y / 30)); }, 2.0f);
  const int roads[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 3}};
  for (const auto& r : roads) {
    const float ax = kPlaceX[r[0]], ay = kPlaceY[r[0]], bx = kPlaceX[r[1]], by = kPlaceY[r[1]];
    c.shape([=](float x, float y) {
      const float t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0f, 1.0f);
      return std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)) - 8;
    }, rgb(232, 214, 172), 1.5f);
  }
  for (int t = 0; t < 40; ++t) {  // trees scattered away from the roads
    const float tx = 30 + hash(t, 1) * 740, ty = 30 + hash(t, 2) * 420;
    c.shape([=](float x, float y) { return circle(x, y, tx, ty, 9 + 5 * hash(t, 3)); },
            [=](float x, float y) { return mix(rgb(70, 130, 70), rgb(130, 190, 100), (ty - y + 10) / 20); }, 1.5f, 0.9f);
  }
  for (int k = 0; k < 5; ++k) {  // a landmark behind each marker: a house with a roof of the place's colour
    const float px = kPlaceX[k], py = kPlaceY[k] - 30;
    c.shape([=](float x, float y) { return box(x, y, px - 26, py - 8, px + 26, py + 20, 3); }, rgb(246, 238, 220), 1.0f);
    c.shape([=](float x, float y) { return trapezoid(x, y, px, py - 30, 4, py - 6, 34); }, kPlaceColour[k], 1.0f);
    c.shape([=](float x, float y) { return std::abs(circle(x, y, kPlaceX[k], kPlaceY[k], 22)) - 2; }, rgb(255, 255, 255), 1.5f, 0.6f);
  }
  return c;
}

// "sys_mapparts": the marker and its mask, the chart button plain and lit and its mask (104 × 326).
Canvas mapParts() {
  Canvas sheet(104, 326);
  sheet.fill([](float, float) { return rgb(0, 0, 0); });
  Canvas marker(24, 26);
  marker.shape([](float x, float y) { return std::min(circle(x, y, 12, 10, 9), trapezoid(x, y, 12, 12, 7, 25, 0.5f)); },
               [](float, float y) { return mix(rgb(250, 90, 70), rgb(170, 30, 30), y / 26); }, 1.2f);
  marker.shape([](float x, float y) { return circle(x, y, 12, 10, 3.5f); }, rgb(255, 255, 255), 1.0f);
  pasteWithMask(sheet, marker, 0, 0, 24, 0);
  for (int lit = 0; lit < 2; ++lit) {
    Canvas button(104, 100);
    auto body = [](float x, float y) { return box(x, y, 4, 4, 100, 96, 14); };
    button.shape(body, [=](float, float y) {
      return lit ? mix(rgb(255, 214, 120), rgb(240, 150, 60), y / 100) : mix(rgb(70, 96, 170), rgb(34, 46, 110), y / 100);
    }, 1.5f, 0.92f);
    button.shape([&](float x, float y) { return std::abs(body(x, y) + 3) - 1; }, rgb(255, 255, 255), 1.0f, 0.9f);
    for (int r = 0; r < 3; ++r)  // a little calendar grid
      for (int k = 0; k < 4; ++k)
        button.shape([=](float x, float y) { return box(x, y, 20 + k * 17, 30 + r * 17, 32 + k * 17, 42 + r * 17, 2); },
                     (r + k) % 3 == 0 ? rgb(255, 120, 90) : rgb(250, 250, 240), 1.0f);
    button.shape([](float x, float y) { return box(x, y, 20, 16, 85, 24, 3); }, rgb(250, 250, 240), 1.0f);
    paste(sheet, button, 0, lit ? 126 : 26, false);
    if (!lit) paste(sheet, button, 0, 226, true);
  }
  return sheet;
}

// A portrait of card or face n: a head with hair of the place's colour over a soft backdrop.
void portrait(Canvas& c, float cx, float cy, float scale, int n) {
  const Colour hair = mix(kPlaceColour[n % 5], rgb(60, 40, 40), 0.45f);
  c.shape([=](float x, float y) { return ellipse(x, y, cx, cy + 30 * scale, 30 * scale, 18 * scale); }, kPlaceColour[n % 5], 1.2f);
  c.shape([=](float x, float y) { return circle(x, y, cx, cy - 2 * scale, 22 * scale); }, hair, 1.2f);
  c.shape([=](float x, float y) { return ellipse(x, y, cx, cy + 3 * scale, 17 * scale, 19 * scale); }, rgb(252, 224, 200), 1.2f);
  c.shape([=](float x, float y) { return box(x, y, cx - 19 * scale, cy - 22 * scale, cx + 19 * scale, cy - 6 * scale, 6 * scale); }, hair, 1.2f);
  for (float side : {-1.0f, 1.0f})
    c.shape([=](float x, float y) { return circle(x, y, cx + side * 7 * scale, cy + 3 * scale, 2.2f * scale); }, rgb(50, 40, 60), 1.0f);
}

// "sys_hkds": the two card masks (a speech card with its tail towards the marker) and cards 1–6.
Canvas mapCards() {
  constexpr int kCards = 6;
  Canvas sheet(272, 84 * (kCards + 1));
  sheet.fill([](float, float) { return rgb(0, 0, 0); });
  for (int right = 0; right < 2; ++right) {
    Canvas mask(136, 84);
    mask.shape([=](float x, float y) {
      const float card = box(x, y, right ? 14 : 2, 4, right ? 134 : 122, 80, 10);
      const float tail = right ? trapezoid(y, x, 60, 2, 12, 16, 0.5f) : trapezoid(y, x, 60, 120, 0.5f, 134, 12);
      return std::min(card, tail);
    }, rgb(255, 255, 255), 1.5f, 0.95f);
    paste(sheet, mask, right * 136, 0, true);
    for (int n = 1; n <= kCards; ++n) {
      Canvas card(136, 84);
      card.fill([=](float x, float y) { return mix(rgb(255, 250, 238), mix(kPlaceColour[n % 5], rgb(255, 255, 255), 0.6f), y / 84); });
      portrait(card, right ? 48.0f : 36.0f, 40, 0.9f, n);
      for (int k = 0; k < n; ++k)  // n small stars: who is there today
        card.shape([=](float x, float y) { return circle(x, y, (right ? 86.0f : 74.0f) + (k % 3) * 13, 28.0f + (k / 3) * 14, 4.5f); },
                   kPlaceColour[(n + 2) % 5], 1.0f);
      paste(sheet, card, right * 136, 84 * n, false);
    }
  }
  return sheet;
}

// "sys_mtrx_face": face 0 the finished stamp, faces 1–6 portraits; their masks below.
Canvas chartFaces() {
  constexpr int kFaces = 7;
  Canvas sheet(104 * kFaces, 160);
  sheet.fill([](float, float) { return rgb(0, 0, 0); });
  for (int n = 0; n < kFaces; ++n) {
    Canvas face(104, 80);
    if (n == 0) {
      auto ring = [](float x, float y) { return std::abs(circle(x, y, 72, 50, 22)) - 3; };
      auto tick = [](float x, float y) {
        const float a = box(x, y, 60, 48, 70, 53, 2), b = std::hypot(x - 70 - std::clamp(x - 70, 0.0f, 14.0f), y - 58 + std::clamp(x - 70, 0.0f, 14.0f) * 1.2f) - 3;
        return std::min(a, b);
      };
      face.shape([&](float x, float y) { return std::min(ring(x, y), tick(x, y)); }, rgb(220, 40, 40), 1.2f, 0.9f);
    } else {
      face.shape([](float x, float y) { return box(x, y, 6, 4, 98, 76, 12); },
                 [=](float, float y) { return mix(rgb(255, 252, 240), mix(kPlaceColour[n % 5], rgb(255, 255, 255), 0.55f), y / 80); }, 1.5f);
      portrait(face, 52, 36, 0.85f, n);
    }
    pasteWithMask(sheet, face, 104 * n, 0, 104 * n, 80);
  }
  return sheet;
}

// "sys_mtrx" and its mask "sys_mtrx_m" (800 × 1800): the header, the row of places, and 18 day bands.
Canvas chart(bool mask) {
  Canvas c(800, 1800);
  const Colour paper = rgb(250, 246, 234), ink = rgb(70, 60, 90);
  c.fill([&](float x, float y) {
    const bool returnButton = x >= 700 && x < 788 && y >= 30 && y < 57;  // left open for the button below
    if (y < 136) return mask ? (returnButton ? rgb(0, 0, 0) : rgb(235, 235, 235)) : mix(rgb(46, 62, 130), rgb(90, 70, 150), x / 800);
    if (y < 216) return mask ? rgb(200, 200, 200) : mix(paper, rgb(220, 214, 240), (y - 136) / 80);
    const int day = static_cast<int>((y - 216) / 80);
    if (day >= 18) return rgb(0, 0, 0);
    return mask ? rgb(110, 110, 110) : (day % 2 ? paper : rgb(236, 232, 248));
  });
  const Colour solid = mask ? rgb(255, 255, 255) : ink;
  if (!mask) {
    c.shape([](float x, float y) { return box(x, y, 30, 40, 770, 100, 18); }, rgb(255, 255, 255), 1.5f, 0.15f);
    for (int k = 0; k < 7; ++k)
      c.shape([=](float x, float y) { return circle(x, y, 70.0f + k * 22, 70, 7); }, kPlaceColour[k % 5], 1.0f);
  }
  // The header's title: "10/15 – 11/1".
  c.shape([](float x, float y) { return digitText(x, y, "10/15", 260, 48, 40); }, rgb(255, 255, 255), 1.2f);
  c.shape([](float x, float y) { return box(x, y, 452, 65, 508, 71, 2); }, rgb(255, 255, 255), 1.2f);
  c.shape([](float x, float y) { return digitText(x, y, "11/1", 540, 48, 40); }, rgb(255, 255, 255), 1.2f);
  const int columnPlace[5] = {3, 2, 1, 4, 0};
  for (int j = 0; j < 5; ++j) {  // the place of each column: its roof and colour
    const float cx = 154 + 128 * j + 52;
    c.shape([=](float x, float y) { return trapezoid(x, y, cx, 150, 4, 178, 36); }, mask ? rgb(255, 255, 255) : kPlaceColour[columnPlace[j]], 1.0f);
    c.shape([=](float x, float y) { return box(x, y, cx - 26, 176, cx + 26, 204, 3); }, mask ? rgb(255, 255, 255) : rgb(246, 238, 220), 1.0f);
  }
  for (int day = 0; day < 18; ++day) {
    const float top = 216 + 80.0f * day;
    const int month = day < 17 ? 10 : 11, date = day < 17 ? 15 + day : 1;
    char label[8];
    std::snprintf(label, sizeof label, "%d/%d", month, date);
    c.shape([=](float x, float y) { return digitText(x, y, label, 24, top + 26, 28); }, solid, 1.2f);
    for (int j = 0; j < 5; ++j) {
      const float x0 = 154 + 128 * j;
      c.shape([=](float x, float y) { return std::abs(box(x, y, x0, top, x0 + 104, top + 80, 8)) - 1.2f; }, mask ? rgb(255, 255, 255) : rgb(170, 160, 200), 1.0f);
    }
    c.shape([=](float x, float y) { return std::abs(y - top) - 0.8f; }, mask ? rgb(255, 255, 255) : rgb(190, 180, 215), 1.0f);
  }
  return c;
}

// "sys_mtrx_ret": the return button (88 × 27), its mask and the lit button.
Canvas returnButton() {
  Canvas sheet(88, 81);
  sheet.fill([](float, float) { return rgb(0, 0, 0); });
  for (int lit = 0; lit < 2; ++lit) {
    Canvas b(88, 27);
    b.shape([](float x, float y) { return box(x, y, 2, 2, 86, 25, 10); },
            [=](float, float y) { return lit ? mix(rgb(255, 220, 130), rgb(240, 150, 60), y / 27) : mix(rgb(80, 100, 180), rgb(40, 50, 120), y / 27); }, 1.2f);
    b.shape([](float x, float y) { return std::min(trapezoid(y, x, 13.5f, 22, 0.5f, 36, 9), box(x, y, 34, 11, 66, 16, 2)); }, rgb(255, 255, 255), 1.0f);
    paste(sheet, b, 0, lit ? 54 : 0, false);
    if (!lit) paste(sheet, b, 0, 27, true);
  }
  return sheet;
}

// "sys_mtrx_light": a soft warm light from the upper left, added faintly over the pale backdrop.
Canvas chartLight() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    const float k = std::exp(-std::pow(std::hypot(x - 160, y - 60) / 420, 2));
    return mix(rgb(20, 20, 40), rgb(255, 230, 170), k);
  });
  return c;
}

// "sys_st": the tree's button, its mask, the lit button and its mask (136 × 120).
Canvas treeButtons() {
  Canvas sheet(136, 120);
  sheet.fill([](float, float) { return rgb(0, 0, 0); });
  for (int lit = 0; lit < 2; ++lit) {
    Canvas b(136, 30);
    auto body = [](float x, float y) { return box(x, y, 2, 2, 134, 28, 9); };
    b.shape(body, [=](float, float y) {
      return lit ? mix(rgb(255, 196, 110), rgb(220, 110, 50), y / 30) : mix(rgb(40, 56, 120), rgb(18, 24, 60), y / 30);
    }, 1.2f, 0.88f);
    b.shape([&](float x, float y) { return std::abs(body(x, y) + 2) - 0.7f; }, rgb(210, 220, 255), 1.0f, 0.9f);
    pasteWithMask(sheet, b, 0, 60 * lit, 0, 60 * lit + 30);
  }
  return sheet;
}


// ---- the viewer's pages: the gallery, the scene replay list, the music room and the music player ----

// Where the pages put their items (160 × 120) and buttons; the data script "view" names the same places.
struct ViewerItem {
  int x, y;
};
constexpr int kThumbW = 160, kThumbH = 120;
constexpr const char* kPageTabs[4] = {"GALLERY", "SCENES", "MUSIC", "PLAYER"};

// A picture tinted towards `tone`: the event CGs beyond the story's backgrounds.
Canvas tinted(Canvas c, Colour tone, float amount) {
  for (Colour& px : c.colour) px = mix(px, tone, amount);
  return c;
}

// Nearest-pixel reduction of a picture to a thumbnail.
Canvas thumbnail(const Canvas& src, int w, int h) {
  Canvas t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      t.colour[t.idx(x, y)] = src.colour[src.idx(x * src.width / w, y * src.height / h)];
      t.alpha[t.idx(x, y)] = 1;
    }
  return t;
}

void viewerButton(Canvas& c, float x0, float y0, float x1, float y1, const std::string& caption, Colour accent,
                  bool lit) {
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1),
            [=](float x, float y) { return box(x, y, x0 + 2, y0 + 2, x1 - 2, y1 - 2, 8); },
            lit ? mix(accent, rgb(255, 250, 220), 0.55f) : mix(accent, rgb(20, 20, 30), 0.25f), 1.0f, 0.95f);
  const float cell = std::min(4.0f, (x1 - x0 - 12) / (caption.size() * 6.0f));
  lettering(c, caption, (x0 + x1 - textWidth(caption, cell)) / 2, (y0 + y1 - 7 * cell) / 2, cell,
            lit ? rgb(40, 30, 20) : rgb(250, 246, 236));
}

// A page: paper, the four page tabs, the exit button, the page's own buttons and a frame at each item.
// The lit version is the same page glowing, for the item or button under the pointer.
Canvas viewerPage(int tab, Colour accent, const std::vector<ViewerItem>& items,
                  const std::vector<std::pair<std::array<float, 4>, std::string>>& buttons, bool lit) {
  Canvas c(800, 600);
  c.fill([=](float x, float y) {
    const Colour paper = mix(rgb(34, 36, 52), mix(accent, rgb(30, 30, 40), 0.6f), y / 600);
    const Colour base = mix(paper, accent, 0.06f + 0.06f * fractal(x / 120, y / 120));
    return lit ? mix(base, rgb(255, 240, 200), 0.3f) : base;
  });
  for (int t = 0; t < 4; ++t) {
    viewerButton(c, 20 + 150 * t, 20, 160 + 150 * t, 60, kPageTabs[t], t == tab ? accent : rgb(90, 90, 110), false);
  }
  viewerButton(c, 680, 20, 780, 60, "EXIT", rgb(170, 70, 70), lit);
  for (const auto& [r, caption] : buttons) viewerButton(c, r[0], r[1], r[2], r[3], caption, accent, lit);
  for (const ViewerItem& it : items) {
    const float x0 = it.x, y0 = it.y;
    c.shapeIn(it.x - 8, it.y - 8, it.x + kThumbW + 8, it.y + kThumbH + 8,
              [=](float x, float y) { return std::abs(box(x, y, x0 - 3, y0 - 3, x0 + kThumbW + 3, y0 + kThumbH + 3, 4)) - 2; },
              lit ? rgb(255, 230, 150) : mix(accent, rgb(255, 255, 255), 0.3f), 1.0f);
    c.shapeIn(it.x, it.y, it.x + kThumbW, it.y + kThumbH,
              [=](float x, float y) { return box(x, y, x0, y0, x0 + kThumbW, y0 + kThumbH); },
              lit ? mix(accent, rgb(255, 250, 230), 0.6f) : mix(accent, rgb(10, 10, 20), 0.55f), 1.0f);
  }
  return c;
}

// The thumbnail sheet: the page with each item's thumbnail at the item's place.
Canvas thumbnailSheet(Canvas page, const std::vector<ViewerItem>& items, const std::vector<Canvas>& pictures) {
  for (size_t i = 0; i < items.size() && i < pictures.size(); ++i) {
    paste(page, thumbnail(pictures[i], kThumbW, kThumbH), items[i].x, items[i].y, false);
  }
  return page;
}

// The plate over a locked item: a slate with a padlock.
Canvas viewerPlate() {
  Canvas c(kThumbW, kThumbH);
  c.fill([](float x, float y) { return mix(rgb(58, 60, 72), rgb(40, 40, 52), y / kThumbH); });
  c.shape([](float x, float y) { return std::abs(circle(x, y, 80, 50, 16)) - 4; }, rgb(180, 180, 196), 1.0f);
  c.shape([](float x, float y) { return box(x, y, 58, 52, 102, 88, 4); }, rgb(200, 196, 170), 1.0f);
  c.shape([](float x, float y) { return circle(x, y, 80, 68, 5); }, rgb(60, 56, 50), 1.0f);
  return c;
}

// "sys_vwnum": ten 32 × 24 digits side by side, their masks in the row below.
Canvas viewerDigits() {
  Canvas c(320, 48);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  for (int d = 0; d < 10; ++d) {
    const char text[2] = {static_cast<char>('0' + d), 0};
    const float x0 = d * 32.0f + 9;
    c.shapeIn(d * 32, 0, d * 32 + 32, 24, [=](float x, float y) { return digitText(x, y, text, x0, 3, 18); },
              rgb(255, 226, 140), 1.0f);
    c.shapeIn(d * 32, 24, d * 32 + 32, 48, [=](float x, float y) { return digitText(x, y, text, x0, 27, 18); },
              rgb(255, 255, 255), 1.0f);
  }
  return c;
}

const std::vector<ViewerItem> kGalleryItems = {{220, 110}, {420, 110}, {220, 290}, {420, 290}};
const std::vector<ViewerItem> kListItems = {{220, 110}, {420, 110}};
const std::vector<std::pair<std::array<float, 4>, std::string>> kSetButtons = {
    {{600, 520, 690, 570}, "PREV"}, {{700, 520, 790, 570}, "NEXT"}};
const std::vector<std::pair<std::array<float, 4>, std::string>> kPlayerButtons = {
    {{600, 520, 690, 570}, "STOP"}, {{700, 520, 790, 570}, "PLAY"}};

// The gallery page also carries the "SEEN" label above the percentage's digits (x 52–154, y 339).
Canvas galleryPage(bool lit) {
  Canvas c = viewerPage(0, rgb(70, 110, 180), kGalleryItems, kSetButtons, lit);
  lettering(c, "SEEN", 52, 310, 4, rgb(230, 226, 210));
  c.shape([](float x, float y) { return std::abs(box(x, y, 44, 332, 164, 370, 6)) - 1.5f; }, rgb(200, 190, 150), 1.0f);
  return c;
}

Canvas noteIcon(Colour colour) {
  Canvas c(kThumbW, kThumbH);
  c.fill([=](float x, float y) { return mix(colour, rgb(20, 20, 30), y / kThumbH * 0.6f); });
  c.shape([](float x, float y) { return circle(x, y, 66, 84, 14); }, rgb(250, 246, 230), 1.0f);
  c.shape([](float x, float y) { return box(x, y, 76, 26, 82, 84); }, rgb(250, 246, 230), 1.0f);
  c.shape([](float x, float y) { return box(x, y, 76, 26, 108, 36, 3); }, rgb(250, 246, 230), 1.0f);
  return c;
}

// ---- The recollection screen: "ss_kaiso", "ss_btn", "ss_tab" ----

// Letters and digits the system pages' lettering lacks, in the same 5 × 7 cells.
const char* moreLetterRows(char c) {
  switch (c) {
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'G': return " #####    #    #  ###   ##   # ### ";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case '0': return " ### #   ##  ### # ###  ##   # ### ";
    case '1': return "  #   ##    #    #    #    #   ### ";
    case '2': return " ### #   #    #   #   #   #   #####";
    case '3': return "####     #    # ###     #    ##### ";
    case '4': return "   #   ##  # # #  # #####   #    # ";
    case '5': return "######    ####     #    ##   # ### ";
    case '6': return " ### #    #    #### #   ##   # ### ";
    case '7': return "#####    #   #   #   #    #    #   ";
    case '8': return " ### #   ##   # ### #   ##   # ### ";
    case '9': return " ### #   ##   # ####    #    # ### ";
    default: return letterRows(c);
  }
}

// `lettering` with the extra letters and digits.
void letteringMore(Canvas& c, const std::string& text, float x, float y, float cell, Colour colour) {
  for (size_t k = 0; k < text.size(); ++k) {
    const char* rows = moreLetterRows(text[k]);
    const float lx = x + k * 6 * cell;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col) {
        if (rows[r * 5 + col] != '#') continue;
        const float x0 = lx + col * cell, y0 = y + r * cell;
        c.shapeIn(static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x0 + cell) + 3,
                  static_cast<int>(y0 + cell) + 3,
                  [=](float px, float py) { return box(px, py, x0, y0, x0 + cell, y0 + cell, cell * 0.1f); }, colour);
      }
  }
}

// A rounded plate of w × h at (x0, y0) with a caption centred in it; `look` 0 normal, 1 lit, 2 pressed.
void recollectionPlate(Canvas& c, float x0, float y0, float w, float h, const std::string& caption, int look) {
  const Colour top[] = {rgb(150, 110, 60), rgb(250, 200, 110), rgb(110, 76, 36)};
  const Colour bottom[] = {rgb(96, 66, 30), rgb(220, 140, 50), rgb(140, 100, 50)};
  const Colour ink[] = {rgb(255, 244, 220), rgb(90, 40, 0), rgb(236, 220, 190)};
  const float inset = look == 2 ? 2.0f : 0.0f;
  auto body = [=](float x, float y) { return box(x, y, x0 + 1 + inset, y0 + 1 + inset, x0 + w - 1, y0 + h - 1, 7); };
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + w), static_cast<int>(y0 + h), body,
            [=](float, float y) { return mix(top[look], bottom[look], (y - y0) / h); }, 1.2f);
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + w), static_cast<int>(y0 + h),
            [=](float x, float y) { return std::abs(body(x, y) + 1.5f) - 0.6f; }, rgb(255, 236, 190), 1.0f, 0.8f);
  const float cell = std::min(3.0f, std::floor((w - 8) / (6.0f * caption.size())));
  letteringMore(c, caption, x0 + inset + (w - textWidth(caption, cell)) / 2, y0 + inset + (h - 7 * cell) / 2, cell,
                ink[look]);
}

struct RecollectionButtonArt {
  int x, y, w, h, sourceX, sourceY;
  const char* caption;
};
// The seven buttons: their place on the screen, their lit picture in "ss_btn" (pressed below it).
constexpr RecollectionButtonArt kRecollectionButtons[] = {
    {596, 2, 144, 50, 0, 96, "BACK"},  {696, 522, 86, 54, 252, 96, "PLAY"}, {629, 522, 54, 54, 144, 96, "CLR"},
    {563, 522, 54, 54, 198, 96, "DEL"}, {430, 546, 72, 30, 245, 264, "ADD"}, {348, 546, 72, 30, 245, 204, "PLAY"},
    {724, 69, 53, 52, 48, 196, "NAME"},
};
const char* const kRecollectionTabNames[] = {"MORNING", "BATH", "BLOOMER", "NIGHT", "EVENT"};

// A tab of 76 × 35 at (x0, y0); lit: warm.
void recollectionTab(Canvas& c, float x0, float y0, int tab, bool lit) {
  auto body = [=](float x, float y) { return box(x, y, x0 + 1, y0 + 1, x0 + 75, y0 + 42, 8); };
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 76, static_cast<int>(y0) + 35, body,
            [=](float, float y) {
              const float t = (y - y0) / 35;
              return lit ? mix(rgb(255, 226, 150), rgb(236, 170, 80), t) : mix(rgb(120, 90, 60), rgb(80, 58, 36), t);
            }, 1.2f);
  const std::string name = kRecollectionTabNames[tab];
  const float cell = std::min(2.0f, 70.0f / textWidth(name, 1));
  letteringMore(c, name, x0 + (76 - textWidth(name, cell)) / 2, y0 + 11, cell, lit ? rgb(90, 40, 0) : rgb(240, 226, 200));
}

// A sub-page button of 30 × 47 at (x0, y0) numbered n.
void subPageButton(Canvas& c, float x0, float y0, int n, bool lit) {
  c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 30, static_cast<int>(y0) + 47,
            [=](float x, float y) { return box(x, y, x0 + 2, y0 + 2, x0 + 28, y0 + 45, 6); },
            lit ? rgb(250, 196, 100) : rgb(110, 80, 48), 1.2f);
  const std::string digits = std::to_string(n);
  const float cell = 2;
  letteringMore(c, digits, x0 + (30 - textWidth(digits, cell)) / 2, y0 + 17, cell,
                lit ? rgb(90, 40, 0) : rgb(240, 226, 200));
}

// "ss_kaiso": dusk-coloured paper, the unlit tab row, the list page (x 37–527, y 67–541), the record panel
// (x 546–785, y 64–509) and the seven buttons as they look at rest.
Canvas recollectionPage() {
  Canvas c(800, 600);
  c.fill([](float x, float y) {
    return mix(mix(rgb(70, 44, 60), rgb(150, 96, 70), y / 600), rgb(40, 26, 40), 0.3f * fractal(x / 120, y / 120));
  });
  for (int t = 0; t < 5; ++t) recollectionTab(c, 44.0f + 80 * t, 18, t, false);
  c.shapeIn(30, 60, 535, 548, [](float x, float y) { return box(x, y, 37, 67, 527, 541, 10); },
            [](float x, float y) { return mix(rgb(250, 242, 222), rgb(232, 218, 190), 0.6f * fractal(x / 60, y / 60) + y / 2000); },
            1.2f);
  c.shapeIn(540, 58, 792, 516, [](float x, float y) { return box(x, y, 546, 64, 785, 509, 10); },
            [](float, float y) { return mix(rgb(236, 220, 190), rgb(214, 190, 150), (y - 64) / 446); }, 1.2f);
  // The name line and the entries' ruled lines on the panel.
  c.shapeIn(556, 124, 780, 146, [](float x, float y) { return box(x, y, 560, 126, 720, 143, 4); }, rgb(250, 240, 220), 1.0f);
  for (int j = 0; j < 27; ++j) {
    const float ly = 154.0f + 13 * j + 12.5f;
    c.shapeIn(556, static_cast<int>(ly) - 2, 780, static_cast<int>(ly) + 2, [=](float x, float y) {
      return box(x, y, 556, ly - 0.4f, 778, ly + 0.4f);
    }, rgb(190, 160, 120), 1.0f, 0.7f);
  }
  for (const RecollectionButtonArt& b : kRecollectionButtons) {
    recollectionPlate(c, static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.w),
                      static_cast<float>(b.h), b.caption, 0);
  }
  return c;
}

// "ss_btn" (338 × 324): the record buttons 1–10 in three rows of 32 × 28 (with entries, current, lit), and
// each button's lit picture at its source position with its pressed picture below it.
Canvas recollectionButtons() {
  Canvas c(338, 324);
  // Around the plates: the colours of what they are drawn over (the panel, the page under the buttons).
  c.fill([](float, float y) { return y < 84 ? rgb(236, 220, 190) : rgb(126, 80, 64); });
  const Colour faces[] = {rgb(150, 110, 60), rgb(236, 120, 60), rgb(250, 210, 120)};
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 10; ++k) {
      const float x0 = 32.0f * k, y0 = 28.0f * row;
      c.shapeIn(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 32, static_cast<int>(y0) + 28,
                [=](float x, float y) { return box(x, y, x0 + 2, y0 + 2, x0 + 30, y0 + 26, 5); }, faces[row], 1.2f);
      const std::string n = std::to_string(k + 1);
      letteringMore(c, n, x0 + (32 - textWidth(n, 2)) / 2, y0 + 7, 2, row == 2 ? rgb(90, 40, 0) : rgb(255, 246, 226));
    }
  for (const RecollectionButtonArt& b : kRecollectionButtons) {
    recollectionPlate(c, static_cast<float>(b.sourceX), static_cast<float>(b.sourceY), static_cast<float>(b.w),
                      static_cast<float>(b.h), b.caption, 1);
    recollectionPlate(c, static_cast<float>(b.sourceX), static_cast<float>(b.sourceY + b.h), static_cast<float>(b.w),
                      static_cast<float>(b.h), b.caption, 2);
  }
  return c;
}

// "ss_tab" (180 × 470): the sub-page columns, normal and lit, of ":NIGHT" (x 0, 30; ten), ":EVENT" (x 60,
// 90; five) and ":BATH" (x 120, 150; two), and the lit tabs at (60, 235 + 35 · tab).
Canvas recollectionTabs() {
  Canvas c(180, 470);
  c.fill([](float, float) { return rgb(0, 0, 0); });
  struct Column {
    int x, count;
  } columns[] = {{0, 10}, {60, 5}, {120, 2}};
  for (const Column& col : columns)
    for (int n = 0; n < col.count; ++n) {
      subPageButton(c, static_cast<float>(col.x), 47.0f * n, n + 1, false);
      subPageButton(c, static_cast<float>(col.x + 30), 47.0f * n, n + 1, true);
    }
  for (int t = 0; t < 5; ++t) recollectionTab(c, 60, 235.0f + 35 * t, t, true);
  return c;
}

bool writeCanvas(const std::filesystem::path& file, const Canvas& c, bool withAlpha) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, c.width, c.height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(c.width) * channels);
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const Colour& p = c.colour[c.idx(x, y)];
      const float dither = (hash(x * 1.3f, y * 0.7f) - 0.5f) / 255.0f;
      uint8_t* o = row.data() + static_cast<size_t>(x) * channels;
      o[0] = byte(p.r + dither);
      o[1] = byte(p.g + dither);
      o[2] = byte(p.b + dither);
      if (withAlpha) o[3] = byte(c.alpha[c.idx(x, y)]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
}

}  // namespace

// The animation frames, as clip_NN.png and half_NN.png in `dir`.
bool writeAnimationFrames(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  char name[32];
  for (int k = 0; k < 40; ++k) {
    std::snprintf(name, sizeof name, "clip_%02d.png", k);
    if (!writeCanvas(dir / name, clipFrame(k), false)) return false;
  }
  for (int k = 0; k < 24; ++k) {
    std::snprintf(name, sizeof name, "half_%02d.png", k);
    if (!writeCanvas(dir / name, pinwheelFrame(k), false)) return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR [ANIMATION_FRAMES_DIR]\n", argv[0]);
    return 2;
  }
  if (argc == 3 && !writeAnimationFrames(argv[2])) {
    std::fprintf(stderr, "cannot write the animation frames\n");
    return 1;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const Outfit aoi{rgb(40, 44, 70), rgb(26, 28, 48), rgb(38, 52, 96), rgb(200, 40, 60), rgb(60, 110, 190), 150};
  const Outfit hina{rgb(196, 120, 70), rgb(150, 84, 50), rgb(120, 60, 60), rgb(60, 120, 200), rgb(120, 80, 40), 40};
  const Outfit rin{rgb(230, 220, 200), rgb(180, 168, 150), rgb(60, 70, 60), rgb(230, 180, 40), rgb(150, 60, 120), 260};
  struct Job {
    const char* name;
    Canvas canvas;
    bool alpha;
  };
  const Job jobs[] = {
      {"A01", dusk(), false},
      {"A02", night(), false},
      {"A03", classroom(), false},
      {"A05", credits(), false},
      {"B01", character(320, aoi), true},
      {"B02", character(320, hina), true},
      {"B03", character(400, rin), true},
      {"sys_tw", textWindow(0.78f), false},
      {"sys_tw2", textWindow(0.95f), false},
      {"sys_clickw", clickIcon(), false},
      {"sys_gaiji", pictureCharacters(), false},
      {"sys_sw", choicePlate(), false},
      {"A04", townMap(false), false},
      {"A04H", townMap(true), false},
      {"OBJ_PLANE", paperPlane(), false},
      {"OBJ_PETAL", petal(), false},
      {"sl_load", slotListPage("LOAD", rgb(60, 110, 170)), false},
      {"sl_save", slotListPage("SAVE", rgb(170, 90, 60)), false},
      {"sl_edit", slotEditPage(), false},
      {"sl_parts", slotParts(), false},
      {"sys_qbtn", quickButtons(), false},
      {"sys_bl_bar", backlogBar(), false},
      {"sys_bl_cur", backlogThumb(), false},
      {"sys_blVR.bmp", backlogVoiceIcon(), false},
      {"sys_map", placesMap(), false},
      {"A5000", placesMap(), false},
      {"sys_mapparts", mapParts(), false},
      {"sys_hkds", mapCards(), false},
      {"sys_mtrx", chart(false), false},
      {"sys_mtrx_m", chart(true), false},
      {"sys_mtrx_face", chartFaces(), false},
      {"sys_mtrx_ret", returnButton(), false},
      {"sys_mtrx_light", chartLight(), false},
      {"sys_st", treeButtons(), false},
      {"ss_kaiso", recollectionPage(), false},
      {"ss_btn", recollectionButtons(), false},
      {"ss_tab", recollectionTabs(), false},
      {"E01", tinted(dusk(), rgb(255, 200, 120), 0.35f), false},
      {"E02", tinted(classroom(), rgb(80, 120, 200), 0.3f), false},
      {"E03", tinted(night(), rgb(200, 60, 90), 0.3f), false},
      {"vw_gal0", galleryPage(false), false},
      {"vw_gal0l", galleryPage(true), false},
      {"vw_gal0t", thumbnailSheet(galleryPage(false), kGalleryItems,
                                  {dusk(), night(), classroom(), tinted(classroom(), rgb(80, 120, 200), 0.3f)}), false},
      {"vw_gal1", galleryPage(false), false},
      {"vw_gal1l", galleryPage(true), false},
      {"vw_gal1t", thumbnailSheet(galleryPage(false), kGalleryItems, {townMap(false), tinted(night(), rgb(200, 60, 90), 0.3f)}), false},
      {"vw_plate", viewerPlate(), false},
      {"sys_vwnum", viewerDigits(), false},
      {"vw_scene", viewerPage(1, rgb(160, 90, 120), kListItems, {}, false), false},
      {"vw_scenel", viewerPage(1, rgb(160, 90, 120), kListItems, {}, true), false},
      {"vw_scenet", thumbnailSheet(viewerPage(1, rgb(160, 90, 120), kListItems, {}, false), kListItems, {dusk(), classroom()}), false},
      {"vw_room", viewerPage(2, rgb(90, 150, 110), kListItems, {}, false), false},
      {"vw_rooml", viewerPage(2, rgb(90, 150, 110), kListItems, {}, true), false},
      {"vw_roomt", thumbnailSheet(viewerPage(2, rgb(90, 150, 110), kListItems, {}, false), kListItems,
                                  {noteIcon(rgb(200, 120, 80)), noteIcon(rgb(80, 120, 200))}), false},
      {"vw_player", viewerPage(3, rgb(170, 140, 70), kListItems, kPlayerButtons, false), false},
      {"vw_playerl", viewerPage(3, rgb(170, 140, 70), kListItems, kPlayerButtons, true), false},
      {"vw_playert", thumbnailSheet(viewerPage(3, rgb(170, 140, 70), kListItems, kPlayerButtons, false), kListItems,
                                    {noteIcon(rgb(200, 120, 80)), noteIcon(rgb(80, 120, 200))}), false},
  };
  for (const Job& job : jobs) {
    if (!writeCanvas(dir / (std::string(job.name) + ".png"), job.canvas, job.alpha)) {
      std::fprintf(stderr, "cannot write %s\n", job.name);
      return 1;
    }
  }
  return 0;
}
