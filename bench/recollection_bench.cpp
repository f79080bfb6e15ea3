// The recollection screen's scene list drawn in full (its background restored and 149 seen scenes, each
// text drawn twice), as every tab, sub-page or list click draws it; "pct" of the 30 ms game tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "extras/recollection.h"
#include "platform/headless/headless_host.h"
#include "step_timing.h"
#include "support/picture_builder.h"

namespace tavrin {
namespace {

constexpr double kGameTickMs = 30;

void BM_RecollectionListDraw(benchmark::State& state) {
  auto host = std::make_unique<platform::HeadlessHost>();
  // ":MORNING", then 149 scenes "思い出の場面 N" (Shift-JIS), every one seen.
  std::string data = ":MORNING";
  data += '\0';
  for (int i = 1; i <= extras::kListLinesRead; ++i) {
    data += "\x8e\x76\x82\xa2\x8f\x6f\x82\xcc\x8f\xea\x96\xca " + std::to_string(i) + ",s" + std::to_string(i) + '\0';
  }
  const text::SceneList scenes = text::readSceneList(data);
  text::SceneSeenFlags seen;
  for (int i = 0; i < static_cast<int>(scenes.size()); ++i) seen.set(i);
  persist::RecollectionRecords records;
  graphics::Surface back = fixtures::noisePicture(800, 600, 1);
  auto screen = std::make_unique<extras::RecollectionState>();
  screen->pictures.listBackground = fixtures::noisePicture(491, 475, 2);
  extras::RecollectionCanvas canvas{scenes, seen, records, back, host->windowContents(), host->fonts()};
  int selected = 0;
  const double mean = meanStepMicros(state, [&] {
    screen->selectedScene = selected;
    extras::drawSceneList(*screen, canvas);
    selected = selected % 149 + 1;
    benchmark::DoNotOptimize(back.pixels.data());
  });
  state.counters["step_us"] = mean;
  state.counters["tick_ms"] = kGameTickMs;
  state.counters["pct"] = mean / (10.0 * kGameTickMs);
}
BENCHMARK(BM_RecollectionListDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
