// The viewer's idle tick in its worst case beside the 30 ms game tick ("pct": the tick's share of the
// period in percent): all 30 items and the next, previous and exit buttons fading at once, each
// rectangle cross-faded from the lit to the normal picture, then the back surface shown in the window.
#include <benchmark/benchmark.h>

#include <memory>

#include "extras/cg_viewer.h"
#include "graphics/surface_set.h"
#include "step_timing.h"
#include "support/picture_builder.h"

namespace tavrin {
namespace {

constexpr double kGameTickMs = 30;

struct ViewerRig {
  graphics::SurfaceSet surfaces;
  graphics::Surface window{800, 600};
  extras::ViewerState state;

  // Thirty 120 × 90 thumbnails in six rows of five, and three buttons along the bottom.
  ViewerRig() {
    surfaces.sceneSurface = fixtures::noisePicture(800, 600, 1);
    surfaces.backgroundSurface = fixtures::noisePicture(800, 600, 2);
    state.open = true;
    state.setCount = 2;
    state.sets.resize(2);
    for (int i = 1; i <= text::kViewItems; ++i) {
      const int x = 20 + ((i - 1) % 5) * 130, y = 10 + ((i - 1) / 5) * 95;
      state.items[static_cast<size_t>(i)] = {x, y, x + 121, y + 90};  // a width that rounds up to 128
    }
    state.next = {700, 560, 790, 595};
    state.prev = {600, 560, 690, 595};
    state.exit = {500, 560, 590, 595};
  }
  extras::ViewerSurfaces viewerSurfaces() {
    return {surfaces.sceneSurface, surfaces.backgroundSurface, surfaces.centreCharSurface, surfaces.backSurface};
  }
};

void BM_ViewerTickAllFading(benchmark::State& state) {
  auto rig = std::make_unique<ViewerRig>();
  const double mean = meanStepMicros(state, [&] {
    rig->state.fade.fill(extras::kViewerFadeTicks);
    rig->state.fade[0] = 0;
    if (extras::viewerTick(rig->state, rig->viewerSurfaces())) graphics::copySurface(rig->window, rig->surfaces.backSurface);
    benchmark::DoNotOptimize(rig->window.pixels.data());
  });
  state.counters["step_us"] = mean;
  state.counters["period_ms"] = kGameTickMs;
  state.counters["pct"] = mean / (10.0 * kGameTickMs);
}
BENCHMARK(BM_ViewerTickAllFading)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
