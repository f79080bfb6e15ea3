// The end roll's fade steps beside their 30 ms frame ("pct": the step's share of the period in percent),
// the schedule chart's body and one selection-tree column beside the 30 ms game tick,
// and one picture of the demo's movie decoded and stretched to 800 × 600 beside its 40 ms frame ("x_rate":
// how many times faster than the movie plays). Once the movie ends it is reopened, outside the timed part.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "extras/roll.h"
#include "extras/schedule_chart.h"
#include "extras/selection_tree.h"
#include "step_timing.h"
#include "platform/headless/headless_host.h"
#include "support/picture_builder.h"

namespace tavrin {
namespace {

struct RollRig {
  platform::HeadlessHost host;
  resources::ArchiveSet archives;
  script::ScriptState script;
  graphics::SurfaceSet surfaces;
  graphics::FrameClock clock;
  graphics::PictureBuffers buffers;
  int screenMode = 0;
  extras::RollState roll;
  extras::RollContext context{host, archives, script, surfaces, clock, buffers, nullptr, screenMode, {}, {}};

  RollRig() {
    surfaces.backSurface = fixtures::noisePicture(800, 600, 1);
    surfaces.sceneSurface = fixtures::noisePicture(800, 600, 2);
    roll.textPicture = fixtures::noisePicture(400, 400, 3);
    roll.scratch = graphics::Surface(400, 400);
  }
};

using Clock = std::chrono::steady_clock;

// Times `step` per iteration; "step_us" is its mean, "pct" its share of the 30 ms frame in percent.
template <typename Step>
void timeAgainstFrame(benchmark::State& state, Step&& step) {
  const double mean = meanStepMicros(state, step);
  state.counters["step_us"] = mean;
  state.counters["period_ms"] = extras::kRollFramePeriodMs;
  state.counters["pct"] = mean / (10.0 * extras::kRollFramePeriodMs);
}

// One frame of `PUT 1` over the default 400 × 400 rectangle.
void BM_RollPutFadeStep(benchmark::State& state) {
  auto rig = std::make_unique<RollRig>();
  int weight = 0;
  timeAgainstFrame(state, [&] {
    extras::putFadeStep(rig->roll, rig->context, weight);
    weight = (weight + 8) & 255;
    benchmark::DoNotOptimize(rig->host.windowContents().pixels.data());
  });
}
BENCHMARK(BM_RollPutFadeStep)->Unit(benchmark::kMicrosecond);

// One frame of `GRA` over the whole screen.
void BM_RollPictureFadeStep(benchmark::State& state) {
  auto rig = std::make_unique<RollRig>();
  int weight = 0;
  timeAgainstFrame(state, [&] {
    extras::pictureFadeStep(rig->context, weight);
    weight = (weight + 16) & 255;
    benchmark::DoNotOptimize(rig->host.windowContents().pixels.data());
  });
}
BENCHMARK(BM_RollPictureFadeStep)->Unit(benchmark::kMicrosecond);

// Each iteration asks for the next picture (40 ms later); the decoder is reopened, untimed, at the end.
void BM_MoviePicture(benchmark::State& state) {
  const std::string file = (std::filesystem::path(TAVRIN_DEMO_DIR) / "opening.mpg").string();
  const platform::MovieRequest request{file, 800, 600, 22050};
  std::unique_ptr<platform::Movie> movie = platform::openMovieFile(request);
  if (!movie) {
    state.SkipWithError("the demo's movie is missing: build the demo first");
    return;
  }
  graphics::Surface out(800, 600);
  uint32_t ms = 0;
  double total = 0;
  int64_t pictures = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool shown = movie->pictureAt(ms += 40, out);
    total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    pictures += shown ? 1 : 0;
    if (!shown) {
      movie = platform::openMovieFile(request);
      ms = 0;
    }
    benchmark::DoNotOptimize(out.pixels.data());
  }
  const double mean = total / static_cast<double>(std::max<int64_t>(pictures, 1));
  state.counters["picture_ms"] = mean;
  state.counters["period_ms"] = 40;
  state.counters["x_rate"] = 40.0 / mean;  // how many pictures fit in one picture's time
}
BENCHMARK(BM_MoviePicture)->Unit(benchmark::kMillisecond);

// The schedule chart's body (416 rows of the chart blended through its mask over the pale picture, and
// the thumb), as every scroll step, drag move and wheel step draws it; "pct" of the 30 ms game tick.
void BM_ChartBody(benchmark::State& state) {
  auto map = std::make_unique<extras::MapState>();
  map->chartPictures.pale = fixtures::noisePicture(800, 600, 4);
  map->chartPictures.chart = fixtures::noisePicture(800, 1800, 5);
  map->chartPictures.chartMask = fixtures::noisePicture(800, 1800, 6);
  graphics::Surface back(800, 600);
  timeAgainstFrame(state, [&] {
    extras::drawChartBody(*map, back);
    map->scroll = (map->scroll + 16) % (extras::kChartScrollMax + 1);
    benchmark::DoNotOptimize(back.pixels.data());
  });
}
BENCHMARK(BM_ChartBody)->Unit(benchmark::kMicrosecond);

// One column of the selection tree: 15 buttons blended over the scene with their texts at size 16, as
// every hover that opens or lights an entry draws it; "pct" of the 30 ms game tick.
void BM_TreeColumn(benchmark::State& state) {
  auto rig = std::make_unique<RollRig>();
  text::TreeDefinition tree;
  script::VariableTable vars;
  for (int j = 0; j < extras::kTreeSlots; ++j) {
    tree.entryTexts.push_back("\x8a\x43\x82\xd6\x8d\x73\x82\xad");  // "海へ行く"
    tree.entryTargets.push_back("leaf");
    tree.entryBits.push_back(j + 1);
    tree.entryDepths.push_back(0);
    vars.t.set(j + 1);
  }
  extras::TreeButtons buttons;
  buttons.sheet = fixtures::noisePicture(136, 120, 7);
  extras::prepareTreeButtons(buttons);
  platform::FontService& fonts = rig->host.fonts();
  extras::TreeCanvas canvas{tree, vars, buttons, rig->surfaces.sceneSurface, rig->surfaces.backSurface,
                            rig->host.windowContents(), &fonts,
                            fonts.openFont("ＭＳ ゴシック", platform::pointsToPixels(extras::kTreeFontSize), false)};
  extras::TreeState treeState;
  int lit = 0;
  timeAgainstFrame(state, [&] {
    extras::drawColumn(treeState, canvas, 0, 0, lit, false);
    lit = (lit + 1) % extras::kTreeSlots;
    benchmark::DoNotOptimize(rig->host.windowContents().pixels.data());
  });
}
BENCHMARK(BM_TreeColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
