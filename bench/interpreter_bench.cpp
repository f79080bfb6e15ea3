// Interpreter throughput on a generated script of assignments, conditions and jumps, and the label
// search across a full-size script.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/headless/headless_host.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "support/archive_builder.h"
#include "support/game_builder.h"

namespace tavrin {
namespace {

// About `bytes` of script: blocks of assignments, a condition that jumps forward, a label, and a
// condition that falls through; it ends with an unconditional wait.
std::string generatedScript(size_t bytes) {
  std::string text;
  for (int block = 0; text.size() < bytes; ++block) {
    const std::string n = std::to_string(block);
    text += "!V001=V001+1;V002=V002+V001*3%7;F010=1\n";
    text += "*calc V003=V002_&255;V004=V003+V001-12\n";
    text += "*if (V001>0&F010=1) skip" + n + "\n";
    text += "never reached\n";
    text += ":skip" + n + "\n";
    text += "*if (V004=-1|V003<0) *go nowhere\n";
    text += "; a comment line\n";
  }
  return text + "\\\n";
}

// Only the interpreter's steps are timed: the game starts once, its virtual sound device is closed, and
// each iteration reads the script again from its start.
void BM_InterpreterThroughput(benchmark::State& state) {
  fixtures::ScratchDir dir;
  const std::string script = generatedScript(200 * 1024);
  fixtures::writeScriptArchive(dir.path(), "zr_data.qar", {{"main", script}});
  fixtures::HeadlessGame game(dir.path());
  game.engine.appIdle();  // loads main
  game.host.closeAudio();
  script::ScriptState& s = game.engine.game.script;
  int64_t bytes = 0;
  for (auto _ : state) {
    s.readPos = 0;
    s.clickWaitKind = 0;
    while (s.clickWaitKind == 0) game.engine.appIdle();
    bytes += s.scriptSize;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InterpreterThroughput)->Unit(benchmark::kMillisecond);

void BM_LabelSearchFullScript(benchmark::State& state) {
  script::ScriptState s;
  std::string text;
  while (text.size() < static_cast<size_t>(script::kScriptBufferSize) - 16) text += "!V001=V001+1;F001=1:x\n";
  text.resize(static_cast<size_t>(script::kScriptBufferSize) - 8);
  text += ":target";
  for (char& c : text) {
    if (c == '\n') c = '\0';
  }
  std::memcpy(s.scriptBuffer.data(), text.data(), text.size());
  s.scriptSize = static_cast<int32_t>(text.size());
  for (auto _ : state) benchmark::DoNotOptimize(script::findLabel(s, "TARGET"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.scriptSize);
}
BENCHMARK(BM_LabelSearchFullScript)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin
