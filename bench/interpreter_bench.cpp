// Interpreter throughput on a generated script of assignments, conditions and jumps, and the label
// search across a full-size script.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "paired_timing.h"

#include "platform/headless/headless_host.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

// About `bytes` of script: blocks of assignments, a condition that jumps forward, a label, and a
// condition that falls through; it ends with an unconditional wait. Without `jumps` the first condition
// does not hold either, so the same lines run straight through.
std::string generatedScript(size_t bytes, bool jumps = true) {
  std::string text;
  for (int block = 0; text.size() < bytes; ++block) {
    const std::string n = std::to_string(block);
    text += "!V001=V001+1;V002=V002+V001*3%7;F010=1\n";
    text += "*calc V003=V002_&255;V004=V003+V001-12\n";
    text += std::string(jumps ? "*if (V001>0&F010=1) skip" : "*if (V001<0&F010=1) skip") + n + "\n";
    text += "; never reached\n";
    text += ":skip" + n + "\n";
    text += "*if (V004=-1|V003<0) *go nowhere\n";
    text += "; a comment line\n";
  }
  return text + "\\\n";
}

// A started game on one generated script. Only the interpreter's steps are timed: its virtual sound
// device is closed, and each run reads the script again from its start up to the final wait.
struct ScriptGame {
  fixtures::ScratchDir dir;
  std::unique_ptr<fixtures::HeadlessGame> game;

  explicit ScriptGame(const std::string& script) {
    fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", script}});
    game = std::make_unique<fixtures::HeadlessGame>(dir.path());
    game->engine.appIdle();  // loads main
    game->host.closeAudio();
  }
  int64_t run() {
    script::ScriptState& s = game->engine.game.script;
    s.readPos = 0;
    s.clickWaitKind = 0;
    while (s.clickWaitKind == 0) game->engine.appIdle();
    return s.scriptSize;
  }
};

void BM_InterpreterThroughput(benchmark::State& state) {
  ScriptGame game(generatedScript(200 * 1024));
  int64_t bytes = 0;
  for (auto _ : state) bytes += game.run();
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InterpreterThroughput)->Unit(benchmark::kMillisecond);

// The 205 KB script with its forward jumps against the same lines run straight through: a jump must cost
// no more than a lookup, whatever the script's size. Target: ratio ≤ 1.5.
void BM_InterpreterJumpsVsStraight(benchmark::State& state) {
  ScriptGame jumps(generatedScript(200 * 1024, true)), straight(generatedScript(200 * 1024, false));
  bench::timePaired(state, [&] { jumps.run(); }, [&] { straight.run(); }, 0);
}
BENCHMARK(BM_InterpreterJumpsVsStraight)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LabelSearchFullScript(benchmark::State& state) {
  script::ScriptState s;
  std::string text;
  while (text.size() < static_cast<size_t>(script::kScriptBufferSize) - 16) text += "!V001=V001+1;F001=1:x\n";
  text.resize(static_cast<size_t>(script::kScriptBufferSize) - 8);
  text += ":target";
  for (char& c : text) {
    if (c == '\n') c = '\0';
  }
  script::setScriptBytes(s, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  for (auto _ : state) benchmark::DoNotOptimize(script::findLabel(s, "TARGET"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.scriptSize);
}
BENCHMARK(BM_LabelSearchFullScript)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
