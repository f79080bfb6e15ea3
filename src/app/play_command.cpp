#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/cli.h"
#include "app/environment.h"
#include "app/state_dump.h"
#include "audio/mixer.h"
#include "audio/wav_file.h"
#include "graphics/png_io.h"
#include "persist/atomic_file.h"
#include "persist/settings_store.h"
#include "platform/headless/headless_host.h"
#include "platform/sdl/sdl_host.h"
#include "shell/engine.h"
#include "shell/main_loop.h"

namespace tavrin::app {
namespace {

constexpr const char* kPlayUsage =
    "usage: tavrin play [GAME_DIR] [OPTIONS]\n"
    "\n"
    "Plays the game whose archives are in GAME_DIR (default: the current directory).\n"
    "\n"
    "options:\n"
    "  --config-dir DIR        keep the settings (DIR/settings.ini) and the single-instance lock in DIR\n"
    "                          (default: $XDG_CONFIG_HOME/tavrin, else ~/.config/tavrin)\n"
    "  --headless              no window and no sound device; virtual time (sleeps return at once)\n"
    "  --input FILE            replay the input events of FILE (headless only)\n"
    "  --run-for MS            stop after MS milliseconds of (virtual or real) time\n"
    "  --seed N                seed the random generator with N instead of the clock\n"
    "  --screenshot MS:FILE    save the picture (800 x 600) as PNG when the clock passes MS (repeatable)\n"
    "  --window-screenshot MS:FILE\n"
    "                          with a window: save the whole window as the player sees it (menu bar,\n"
    "                          picture, margins) as PNG when the clock passes MS (repeatable)\n"
    "  --scale fit|integer     with a window: scale the picture as large as fits (default), or by the\n"
    "                          largest whole factor that fits\n"
    "  --dump-state FILE       write the engine state as JSON when the run ends\n"
    "  --audio-capture FILE    headless: write what the sound device mixed as a WAV file\n"
    "                          (16-bit stereo, 22050 Hz)\n"
    "  --texthook              print every message line to standard output (UTF-8, one line each,\n"
    "                          name lines starting with \">\") as it is completed\n"
    "\n"
    "A headless run without --run-for ends once the replay is used up and the script has ended or\n"
    "waits for the player.\n"
    "\n"
    "exit codes: 0 normal end, 1 another copy is running, 2 bad usage or missing game data\n";

constexpr const char* kInstanceLockName = "TAVRIN_ENGINE";

struct Screenshot {
  uint32_t time = 0;
  std::string file;
};

struct PlayOptions {
  std::filesystem::path gameDir = ".";
  std::filesystem::path configDir;
  bool headless = false;
  std::string inputFile;
  std::optional<uint32_t> runFor;
  std::optional<uint32_t> seed;
  std::vector<Screenshot> screenshots;
  std::vector<Screenshot> windowScreenshots;
  platform::ScaleMode scale = platform::ScaleMode::Fit;
  std::string dumpFile;
  std::string audioCaptureFile;
  bool textHook = false;
};

std::optional<uint32_t> parseCount(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  uint64_t value = std::stoull(text);
  if (value > UINT32_MAX) return {};
  return static_cast<uint32_t>(value);
}

// The MS:FILE values of `option`, in time order; returns an error text or "".
std::string readScreenshots(const ParsedArgs& args, const std::string& option, std::vector<Screenshot>& out) {
  if (!args.values.count(option)) return "";
  for (const std::string& shot : args.values.at(option)) {
    size_t colon = shot.find(':');
    auto time = colon == std::string::npos ? std::nullopt : parseCount(shot.substr(0, colon));
    if (!time || colon + 1 >= shot.size()) return option + " takes MS:FILE.png";
    out.push_back({*time, shot.substr(colon + 1)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
  return "";
}

// Fills `out` from the parsed arguments; returns an error text or "".
std::string readOptions(const ParsedArgs& args, PlayOptions& out) {
  if (args.positional.size() > 1) return "expected at most one GAME_DIR";
  if (!args.positional.empty()) out.gameDir = args.positional[0];
  out.configDir = args.value("--config-dir").value_or(defaultSettingsPath().parent_path().string());
  out.headless = args.has("--headless");
  out.inputFile = args.value("--input").value_or("");
  if (!out.inputFile.empty() && !out.headless) return "--input needs --headless";
  if (auto v = args.value("--run-for")) {
    if (!(out.runFor = parseCount(*v))) return "--run-for takes a number of milliseconds";
  }
  if (auto v = args.value("--seed")) {
    if (!(out.seed = parseCount(*v))) return "--seed takes a number from 0 to 4294967295";
  }
  for (auto [option, list] : {std::pair{"--screenshot", &out.screenshots}, {"--window-screenshot", &out.windowScreenshots}}) {
    if (std::string error = readScreenshots(args, option, *list); !error.empty()) return error;
  }
  if (!out.windowScreenshots.empty() && out.headless) return "--window-screenshot needs a window";
  if (auto v = args.value("--scale")) {
    if (*v != "fit" && *v != "integer") return "--scale takes fit or integer";
    out.scale = *v == "integer" ? platform::ScaleMode::Integer : platform::ScaleMode::Fit;
  }
  out.dumpFile = args.value("--dump-state").value_or("");
  out.audioCaptureFile = args.value("--audio-capture").value_or("");
  out.textHook = args.has("--texthook");
  if (!out.audioCaptureFile.empty() && !out.headless) return "--audio-capture needs --headless";
  return "";
}

// Watches the clock for timed screenshots and the run limit; both fire inside long effects too.
class RunClock {
 public:
  RunClock(platform::Host& host, const PlayOptions& options) : host_(host), options_(options) {
    host.setClockObserver([this](uint32_t now) { advance(now); });
  }
  ~RunClock() { host_.setClockObserver(nullptr); }
  RunClock(const RunClock&) = delete;
  RunClock& operator=(const RunClock&) = delete;

  void advance(uint32_t now) {
    while (nextWindow_ < options_.windowScreenshots.size() && options_.windowScreenshots[nextWindow_].time <= now) {
      static_cast<platform::SdlHost&>(host_).requestWindowScreenshot(options_.windowScreenshots[nextWindow_++].file);
    }
    while (next_ < options_.screenshots.size() && options_.screenshots[next_].time <= now) {
      std::string error;
      if (!graphics::writePng(options_.screenshots[next_].file, host_.windowContents(), &error)) {
        std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
      }
      ++next_;
    }
    if (options_.runFor && now >= *options_.runFor) limitReached_ = true;
  }
  bool limitReached() const { return limitReached_; }
  size_t screenshotsLeft() const { return options_.screenshots.size() - next_; }

 private:
  platform::Host& host_;
  const PlayOptions& options_;
  size_t next_ = 0;
  size_t nextWindow_ = 0;  // window screenshots are taken by the host when it draws its next frame
  bool limitReached_ = false;
};

std::unique_ptr<platform::Host> makeHost(const PlayOptions& options, std::string& error) {
  if (!options.headless) return std::make_unique<platform::SdlHost>(platform::SdlHostOptions{options.scale});
  std::vector<platform::ReplayEvent> events;
  if (!options.inputFile.empty()) {
    auto bytes = persist::readWholeFile(options.inputFile);
    if (!bytes) {
      error = "cannot read " + options.inputFile;
      return nullptr;
    }
    platform::ReplayParse replay = platform::parseReplay({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    if (!replay.error.empty()) {
      error = options.inputFile + ": " + replay.error;
      return nullptr;
    }
    events = std::move(replay.events);
  }
  return std::make_unique<platform::HeadlessHost>(std::move(events));
}

bool headlessRunOver(const platform::Host& host, const shell::Engine& engine, const PlayOptions& options) {
  if (!options.headless || options.runFor) return false;
  return !static_cast<const platform::HeadlessHost&>(host).hasPendingInput() && engine.idleUntilInput();
}

void writeAudioCapture(const platform::HeadlessHost& host, const PlayOptions& options) {
  audio::PcmAudio pcm;
  pcm.channels = 2;
  pcm.sampleRate = audio::kDeviceRate;
  pcm.samples = host.capturedAudio();
  std::string error;
  if (!persist::writeFileAtomic(options.audioCaptureFile, audio::buildWav(pcm), &error)) {
    std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
  }
}

int playGame(const PlayOptions& options) {
  auto lock = platform::acquireInstanceLock(options.configDir.string(), kInstanceLockName);
  if (!lock) return 1;
  std::string error;
  std::unique_ptr<platform::Host> host;
  try {
    host = makeHost(options, error);
  } catch (const std::runtime_error& e) {
    error = std::string(e.what()) + " (try --headless)";
  }
  if (!host) return usageError("play", error);
  if (!options.audioCaptureFile.empty()) static_cast<platform::HeadlessHost&>(*host).captureAudio(true);
  persist::SettingsStore settings(options.configDir / "settings.ini");
  shell::EngineOptions engineOptions{options.gameDir, options.seed, {}};
  engineOptions.tempDir = temporaryDirectory();
  if (options.textHook) {
    engineOptions.textHook = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  shell::Engine engine(*host, settings, std::move(engineOptions));
  RunClock clock(*host, options);
  clock.advance(host->ticks());
  engine.formCreate();
  shell::runMainLoop(*host, engine,
                     [&] { return clock.limitReached() || headlessRunOver(*host, engine, options); });
  if (clock.screenshotsLeft() > 0) {
    std::fprintf(stderr, "tavrin play: the run ended at %u ms, before %zu screenshot(s) were due\n", host->ticks(),
                 clock.screenshotsLeft());
  }
  if (!options.dumpFile.empty() && !persist::writeFileAtomic(options.dumpFile, dumpState(engine), &error)) {
    std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
  }
  if (!options.audioCaptureFile.empty()) writeAudioCapture(static_cast<platform::HeadlessHost&>(*host), options);
  return engine.startupProblem == shell::StartupProblem::None ? 0 : 2;
}

}  // namespace

int runPlayCommand(Args args) {
  auto parsed = parseArgs(args,
                          {{"--config-dir"}, {"--headless", false}, {"--input"}, {"--run-for"}, {"--seed"},
                           {"--screenshot"}, {"--window-screenshot"}, {"--scale"}, {"--dump-state"},
                           {"--audio-capture"}, {"--texthook", false}},
                          "play");
  if (!parsed) return 2;
  if (parsed->help) {
    std::fputs(kPlayUsage, stdout);
    return 0;
  }
  PlayOptions options;
  if (std::string error = readOptions(*parsed, options); !error.empty()) return usageError("play", error);
  return playGame(options);
}

}  // namespace tavrin::app
