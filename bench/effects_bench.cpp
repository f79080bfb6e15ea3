// Objects, animation frames, animq's doubling and one step of the text window's closing fade, each beside
// a floor timed in the same run: b_set and b_show against the masked composite and the copy they are made
// of, a key frame decoded and drawn against a bare decode, and the doubling and the fade step against the
// period they must fit in (the "ratio" counter is then the share of the period they take).
#include <benchmark/benchmark.h>

#include "authoring/jpeg_encoder.h"
#include "graphics/animation.h"
#include "graphics/blend.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/objects.h"
#include "paired_timing.h"
#include "support/picture_builder.h"

namespace tavrin::graphics {
namespace {

// A 64 × 64 object: picture over mask.
ObjectSet& objectSet() {
  static ObjectSet set = [] {
    ObjectSet s;
    Surface sheet = fixtures::noisePicture(64, 128, 7);
    loadObject(s, 0, &sheet);
    makeBuffer(s);
    Surface back = fixtures::noisePicture(kScreenWidth, kScreenHeight, 8);
    resetBuffer(s, back);
    return s;
  }();
  return set;
}

void BM_ObjectBSet64(benchmark::State& state) {
  ObjectSet& s = objectSet();
  static Surface work(64, 64), picture = fixtures::noisePicture(64, 64, 9), mask = fixtures::noisePicture(64, 64, 10);
  bench::timePaired(
      state, [&] { setInBuffer(s, 0, 300, 200); },
      [&] {  // the copy in, the masked composite, the copy out
        copyRect(work, 0, 0, s.buffer, 300, 200, 64, 64);
        clippedMaskedBlit(work, picture, mask, 0, 0);
        copySurface(s.buffer, work, 300, 200);
      },
      64 * 64 * 3);
}
BENCHMARK(BM_ObjectBSet64)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ObjectBShow(benchmark::State& state) {
  ObjectSet& s = objectSet();
  static Surface window(kScreenWidth, kScreenHeight);
  bench::timePaired(state, [&] { showBuffer(s, window); }, [&] { copySurface(window, s.buffer); },
                    int64_t{kScreenWidth} * kScreenHeight * 3);
}
BENCHMARK(BM_ObjectBShow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An 800 × 600 key frame decoded and drawn, as playback does, against a bare decode.
void BM_AnimKeyFrame800(benchmark::State& state) {
  static const std::vector<uint8_t> jpeg = authoring::encodeJpeg(fixtures::noisePicture(kScreenWidth, kScreenHeight, 11), 90);
  static Surface decoded, bare, window(kScreenWidth, kScreenHeight);
  static graphics::PixelBuffer scratch, bareScratch;
  const AnimFrame frame{kAnimKeyFrame, 0, 0, 0, static_cast<int32_t>(jpeg.size())};
  bench::timePaired(
      state,
      [&] {
        decodeJpeg(animFrameData(jpeg, frame), decoded, scratch);
        copySurface(window, decoded);
      },
      [&] { decodeJpeg(jpeg, bare, bareScratch); }, static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_AnimKeyFrame800)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Against a 33⅓ ms period (the floor's "time" is the period, so the ratio is the share taken).
template <int Quality>
void BM_AnimqDouble400(benchmark::State& state) {
  static const Surface in = fixtures::noisePicture(400, 300, 12);
  static Surface out(800, 600);
  bench::timePaired(
      state, [&] { Quality == 0 ? doubleQuick(in, out) : doubleSmooth(in, out); }, [] {}, 400 * 300 * 3);
  state.counters["ratio"] = state.counters["median_us"] / 33333.3;
}
BENCHMARK_TEMPLATE(BM_AnimqDouble400, 0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_AnimqDouble400, 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One step of closeWindow: the cross-fade from the screen with the window to the base, against 10 ms.
void BM_CloseWindowStep(benchmark::State& state) {
  static const Surface back = fixtures::noisePicture(kScreenWidth, kScreenHeight, 13),
                       base = fixtures::noisePicture(kScreenWidth, kScreenHeight, 14);
  static Surface screen(kScreenWidth, kScreenHeight);
  bench::timePaired(state, [&] { crossFadeScreens(back, base, 128, screen); }, [] {},
                    int64_t{kScreenWidth} * kScreenHeight * 3);
  state.counters["ratio"] = state.counters["median_us"] / 10000.0;
}
BENCHMARK(BM_CloseWindowStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin::graphics
