// Saving and loading a full save file. "save": the snapshot of the game, the 95,538 bytes built and
// written atomically (flush and rename included). "load": the file read, checked, parsed and put back into
// the game's records (the picture rebuild is not included). "CheckParse" is the part a load adds before
// anything changes; "tick_percent" is its share of a 30 ms game tick in percent (the budget is 1 %).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "persist/atomic_file.h"
#include "shell/game_snapshot.h"
#include "persist/save_slots.h"
#include "support/archive_builder.h"

namespace tavrin::shell {
namespace {

using namespace persist;

struct Game {
  GameState state;
  persist::GlobalState global;

  Game() {
    for (int i = 0; i < 1000; ++i) state.vars.v(i) = i * 7;
    for (int i = 0; i < 80000; i += 3) global.readMarks.set(i);
    for (int i = 0; i < 1000; ++i) {
      for (int b = 0; b < 60; ++b) state.log.logAppendByte('a');
      state.log.logEndLine();
    }
    state.recordStartScript = "main";
    state.script.loadedScriptName = "main";
    state.script.scriptSize = 200000;
    state.script.readPos = 1000;
  }
};

const ScriptSizeLookup kGame = [](std::string_view) -> std::optional<int32_t> { return 200000; };

void BM_Save(benchmark::State& state) {
  fixtures::ScratchDir dir;
  Game game;
  for (auto _ : state) {
    const SaveFile file = captureGame(game.state, game.global.readMarks, {}, game.state.script.readPos, "2000/01/01 00:00:00  bench");
    const std::vector<uint8_t> bytes = writeSaveFile(file);
    if (writeSaveSlot({dir.path()}, 1, bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
  fixtures::ScratchDir dir;
  Game game;
  writeSaveSlot({dir.path()}, 1, writeSaveFile(captureGame(game.state, game.global.readMarks, {}, 1000, "bench")));
  for (auto _ : state) {
    const auto bytes = readWholeFile(slotFile({dir.path()}, 1));
    const SaveParse parse = checkSaveForLoad(*bytes, kGame);
    if (!parse.problems.empty()) state.SkipWithError("refused");
    restoreGame(parse.file, game.state, game.global.readMarks);
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

void BM_CheckParse(benchmark::State& state) {
  Game game;
  const std::vector<uint8_t> bytes = writeSaveFile(captureGame(game.state, game.global.readMarks, {}, 1000, "bench"));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(checkSaveForLoad(bytes, kGame));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double perLoad = elapsed.count() / static_cast<double>(state.iterations());
  state.counters["tick_percent"] = 100.0 * perLoad / 0.030;
}
BENCHMARK(BM_CheckParse)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin::shell
