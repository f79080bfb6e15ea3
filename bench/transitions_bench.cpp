// The cost of one step of each transition effect at 800 × 600 beside the effect's period (the goal: no step
// above 10 % of its period). A step is the work between two waits of the effect on virtual time; each step's
// figure is its fastest over the runs (what a shared machine's neighbours add is not the effect's), and
// `worst_us` is the slowest step so measured, `first_us` the first step with its set-up. The full-frame
// blends (6, 9, 13, 21–24) are set beside their floor, measured in the same run: plain vector passes that
// read and write the same surfaces as one of their steps does, without the arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <vector>

#include "graphics/blend.h"
#include "graphics/transitions.h"
#include "platform/headless/headless_host.h"

namespace tavrin {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kFrameBytes = size_t{graphics::kScreenWidth} * graphics::kScreenHeight * 3;

graphics::Surface pattern(int seed) {
  graphics::Surface s(graphics::kScreenWidth, graphics::kScreenHeight);
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>((i * 2654435761u >> 13) + seed * 97);
  return s;
}

// A pass that reads x (and y, z) and writes out with no arithmetic to speak of.
__attribute__((target("avx2"))) void passAvx2(const uint8_t* x, const uint8_t* y, const uint8_t* z, uint8_t* out) {
  for (size_t i = 0; i + 32 <= kFrameBytes; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
    if (y) v = _mm256_or_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i)));
    if (z) v = _mm256_or_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
  }
}

void passSse2(const uint8_t* x, const uint8_t* y, const uint8_t* z, uint8_t* out) {
  for (size_t i = 0; i + 16 <= kFrameBytes; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    if (y) v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)));
    if (z) v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
}

void pass(const uint8_t* x, const uint8_t* y, const uint8_t* z, uint8_t* out) {
  static const bool avx2 = graphics::blendKernels(graphics::BlendPath::Avx2) != nullptr;
  (avx2 ? passAvx2 : passSse2)(x, y, z, out);
}

// The surface passes of one step of a full-frame blend effect: 0 when the effect has no such floor.
double floorMicros(int effect) {
  static graphics::Surface a = pattern(1), b = pattern(2), c = pattern(3), work = pattern(4), window = pattern(5);
  auto step = [&] {
    if (effect == 6 || effect == 9 || effect == 13) {
      pass(a.pixels.data(), b.pixels.data(), nullptr, work.pixels.data());  // cross-fade into workSurface
    } else if (effect >= 21 && effect <= 23) {
      pass(c.pixels.data(), window.pixels.data(), nullptr, c.pixels.data());  // shape added into the mask map
      pass(a.pixels.data(), b.pixels.data(), c.pixels.data(), work.pixels.data());
    } else if (effect == 24) {
      std::memset(c.pixels.data(), 0, kFrameBytes);  // the mask map drawn afresh
      pass(a.pixels.data(), b.pixels.data(), c.pixels.data(), work.pixels.data());
    } else {
      return false;
    }
    std::memcpy(window.pixels.data(), work.pixels.data(), kFrameBytes);  // the frame onto the window
    return true;
  };
  double best = 1e9;
  for (int i = 0; i < 100; ++i) {
    const auto t0 = Clock::now();
    if (!step()) return 0;
    benchmark::DoNotOptimize(window.pixels.data());
    best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  return best;
}

// What the engine keeps for the whole run: the host, the surfaces and the transitions' work areas.
struct Rig {
  platform::HeadlessHost host;
  graphics::SurfaceSet surfaces;
  script::VariableTable vars;
  script::Random random;
  int skipRequest = 0;
  bool modalOpen = false, effectBusy = false;
  graphics::TransitionBuffers buffers;
  graphics::FrameClock clock;
};

// One run of the effect; the time of each step in µs (the unpaced effects 0 and 15 as one step per frame).
std::vector<double> stepTimes(Rig& rig, int effect, const graphics::Surface& older, const graphics::Surface& newer) {
  graphics::copySurface(rig.surfaces.previousSurface, older);
  graphics::copySurface(rig.surfaces.backSurface, newer);
  graphics::copySurface(rig.host.windowContents(), older);
  rig.vars.s(20) = 250;
  rig.vars.s(21) = 550;
  graphics::TransitionContext context{rig.host,      rig.surfaces,   rig.vars, rig.random,  rig.skipRequest,
                                      rig.modalOpen, rig.effectBusy, {},       rig.buffers, rig.clock};
  std::vector<double> times;
  times.reserve(1024);
  auto last = Clock::now();
  rig.host.setClockObserver([&](uint32_t) {
    const auto now = Clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    last = now;
  });
  const int presents = rig.host.presentCount();
  const auto start = Clock::now();
  graphics::runTransition(context, effect);
  if (times.empty()) {
    const int frames = std::max(rig.host.presentCount() - presents, 1);
    times.assign(static_cast<size_t>(frames), std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames);
  }
  rig.host.setClockObserver(nullptr);
  return times;
}

void BM_TransitionStep(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const graphics::Surface older = pattern(3), newer = pattern(4);
  auto rig = std::make_unique<Rig>();
  std::vector<double> fastest;  // per step, over the runs
  for (auto _ : state) {
    const std::vector<double> times = stepTimes(*rig, effect, older, newer);
    if (fastest.empty()) fastest = times;
    for (size_t i = 0; i < std::min(times.size(), fastest.size()); ++i) fastest[i] = std::min(fastest[i], times[i]);
  }
  double total = 0;
  for (double t : fastest) total += t;
  const double mean = total / static_cast<double>(std::max<size_t>(fastest.size(), 1));
  const double worst = fastest.empty() ? 0 : *std::max_element(fastest.begin(), fastest.end());
  const uint32_t period = graphics::effectPeriodMs(effect);
  state.counters["steps"] = static_cast<double>(fastest.size());
  state.counters["step_us"] = mean;
  state.counters["first_us"] = fastest.empty() ? 0 : fastest.front();
  state.counters["worst_us"] = worst;
  state.counters["period_ms"] = period;
  state.counters["worst_pct"] = period ? worst / (10.0 * period) : 0;  // of the period, in percent
  if (const double floor = floorMicros(effect); floor > 0) {
    state.counters["floor_us"] = floor;
    state.counters["x_floor"] = mean / floor;
  }
  state.SetLabel(std::string(graphics::effectName(effect)));
}
BENCHMARK(BM_TransitionStep)->DenseRange(0, graphics::kEffectCount - 1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tavrin
