// The screens of saving and rereading beside a 30 ms game tick ("tick_percent": one drawing's share of
// the tick in percent; the budget is 10 %): the load list (20 description lines read from the save
// files), the edit screen (80 slots read and their icons blended), the backlog page (29 rows of text
// with the installed fonts) and the quick-button column.
#include <benchmark/benchmark.h>

#include <memory>

#include "extras/slot_screen.h"
#include "persist/save_slots.h"
#include "platform/fonts/freetype_font_service.h"
#include "base/encoding.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"
#include "support/picture_builder.h"
#include "text/backlog_page.h"
#include "step_timing.h"
#include "text/quick_buttons.h"

namespace tavrin {
namespace {

// Gives the mean draw time in microseconds and its share of the 30 ms tick. Dividing by 300 turns
// microseconds into percent of 30,000 µs: a 1,500 µs draw gives 5, half the 10 % budget.
template <typename Draw>
void timeAgainstTick(benchmark::State& state, Draw&& draw) {
  const double mean = meanStepMicros(state, draw);
  state.counters["draw_us"] = mean;
  state.counters["tick_percent"] = mean / 300.0;  // of 30,000 µs, in percent
}

// Members are built in declaration order, so `dir` exists before `directory` takes its path. Keep
// that order if fields are moved.
struct SlotRig {
  fixtures::ScratchDir dir;
  std::unique_ptr<platform::FontService> fonts = platform::createFontService();
  resources::ArchiveSet archives;
  graphics::PictureBuffers buffers;
  graphics::Surface back{800, 600}, window{800, 600};
  persist::SaveDirectory directory{dir.path()};
  extras::SlotScreen screen;

  // The picture archive must be written into the scratch directory before `loadArchiveSet` reads
  // it. `loadPictures` needs the loaded archives, so it comes last.
  explicit SlotRig(int saves) {
    fixtures::writePictureArchive(dir.path(), "zr_gra.qar",
                                  {{"sl_load", fixtures::noisePicture(800, 600, 1)},
                                   {"sl_save", fixtures::noisePicture(800, 600, 2)},
                                   {"sl_edit", fixtures::noisePicture(800, 600, 3)},
                                   {"sl_parts", fixtures::noisePicture(96, 368, 4)}});
    archives = resources::loadArchiveSet(dir.path());
    // Each save file is 95,538 zero bytes with only the converted description at its start, which
    // is the part the screens read. The dereference assumes the text converts.
    const std::string description = *text::utf8ToSjis("2000/01/01 12:34:56  セーブのデモ");
    std::vector<uint8_t> file(95538, 0);
    std::copy(description.begin(), description.end(), file.begin());
    for (int slot = 1; slot <= saves; ++slot) persist::writeSaveSlot(directory, slot, file);
    screen.loadPictures(archives, buffers);
  }
  // Builds a fresh context and opens the font on every call. The benchmarks call it once, before
  // timing starts.
  extras::SlotScreenContext context() {
    return {back, window, *fonts, fonts->openFont("ＭＳ ゴシック", extras::kSlotFontHeight, false), directory, {}};
  }
};

// Twenty saves fill the load list's 20 lines. `open` runs before timing, so only `draw` is
// measured.
void BM_SlotScreenLoadListDraw(benchmark::State& state) {
  SlotRig rig(20);
  extras::SlotScreenContext c = rig.context();
  rig.screen.open(c, extras::kSlotLoadList);
  timeAgainstTick(state, [&] { rig.screen.draw(c); });
}
BENCHMARK(BM_SlotScreenLoadListDraw)->Unit(benchmark::kMicrosecond);

// Eighty saves, one per slot the edit screen reads and blends.
void BM_SlotScreenEditDraw(benchmark::State& state) {
  SlotRig rig(80);
  extras::SlotScreenContext c = rig.context();
  rig.screen.open(c, extras::kSlotEdit);
  timeAgainstTick(state, [&] { rig.screen.draw(c); });
}
BENCHMARK(BM_SlotScreenEditDraw)->Unit(benchmark::kMicrosecond);

// Of the 1,000 log entries, those with i % 7 == 3 (143 of them: 3, 10, …, 997) are voice entries
// with no text. The other 857 are full text lines.
void BM_BacklogPageDraw(benchmark::State& state) {
  std::unique_ptr<platform::FontService> fonts = platform::createFontService();
  text::MessageLog log;
  const std::string line = *text::utf8ToSjis("二人は屋上で、しばらく空を見上げていました。風が少し冷たい。");
  for (int i = 0; i < 1000; ++i) {
    if (i % 7 == 3) {
      log.logVoice("V001");
      continue;
    }
    for (char ch : line) log.logAppendByte(static_cast<uint8_t>(ch));
    log.logEndLine();
  }
  graphics::Surface back(800, 600), window(800, 600);
  text::BacklogContext c{log, back, window, *fonts, fonts->openFont("ＭＳ ゴシック", text::kBacklogFontHeight, false)};
  text::BacklogPage page;
  page.setPictures(fixtures::noisePicture(128, 570, 5), fixtures::noisePicture(24, 60, 6), fixtures::noisePicture(72, 36, 7));
  page.open(c, fixtures::noisePicture(800, 600, 8));
  int scroll = 0;
  timeAgainstTick(state, [&] {
    // Scroll advances 13 rows per draw modulo 900. Since 13 and 900 share no factor, all 900
    // positions are visited before any repeats.
    page.logScroll = scroll = (scroll + 13) % 900;
    page.draw(c);
  });
}
BENCHMARK(BM_BacklogPageDraw)->Unit(benchmark::kMicrosecond);

// `states[0]` cycles 0, 1, 2 and `autoSpeed` switches between 0 and 3 every three frames, so the
// inputs repeat every six frames. The copy onto the window is part of the timed step.
void BM_QuickButtonColumnDraw(benchmark::State& state) {
  text::QuickButtons quick;
  quick.picture() = fixtures::noisePicture(184, 110, 9);
  const graphics::Surface background = fixtures::noisePicture(24, 110, 10);
  graphics::Surface window(800, 600);
  text::QuickColumnInputs inputs;
  int frame = 0;
  timeAgainstTick(state, [&] {
    inputs.states[0] = frame % 3;
    inputs.autoSpeed = (frame / 3) % 2 ? 3 : 0;
    ++frame;
    quick.compose(inputs, background);
    graphics::copySurface(window, quick.column(), text::kQuickColumnX, 422 + text::kQuickColumnTop);
  });
}
BENCHMARK(BM_QuickButtonColumnDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
