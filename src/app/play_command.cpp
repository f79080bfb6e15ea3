/*
 * Runs a game: parses the play options, builds a windowed or headless host, may wrap it in a
 * recorder and tap its mixed sound into a WAV file, then drives the engine's main loop until a
 * time limit, a shutdown signal or, headless, the end of the replay. A RunClock observes the host
 * clock to take timed screenshots and to request the stop. A single-instance lock on the config
 * directory makes a second copy exit with 1, and without the lock settings are kept in memory
 * only. After the loop the engine is shut down or ended, then the state dump, the recording and
 * the audio capture are finished in that order.
 */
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
#include "platform/headless/recording_host.h"
#include "platform/signals.h"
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
    "  --save-dir DIR          keep the saves (DIR/save/), save0.dat and kaiso.dat in DIR (default:\n"
    "                          GAME_DIR)\n"
    "  --date \"YYYY-MM-DD HH:MM:SS\"\n"
    "                          the local date and time at the start of the run (save descriptions);\n"
    "                          default: the machine's with a window, 2000-01-01 00:00:00 headless\n"
    "  --texthook              print every message line to standard output (UTF-8, one line each,\n"
    "                          name lines starting with \">\") as it is completed\n"
    "  --record FILE           write everything the player does, with its time, to FILE in the replay\n"
    "                          format of --input; the file's first lines say how to replay it (the\n"
    "                          seed and the date of the run)\n"
    "  --debug                 show the debug panel beside the picture (the variable editor, the\n"
    "                          script selector, the watch list); headless, the replay's debug events\n"
    "                          drive it\n"
    "\n"
    "A headless run without --run-for ends once the replay is used up and the script has ended or\n"
    "waits for the player.\n"
    "\n"
    "exit codes: 0 normal end, 1 another copy is running, 2 bad usage or missing game data\n";

// Lock name passed with the config directory, so runs sharing a config directory contend for the
// same lock.
constexpr const char* kInstanceLockName = "TAVRIN_ENGINE";

// One timed shot: once the clock reaches time (ms), the picture is written to file.
struct Screenshot {
  uint32_t time = 0;
  std::string file;
};

// Every play option after parsing; empty strings and paths and unset optionals mean the option was
// not given. configDir is always filled, by --config-dir or the default.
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
  bool debug = false;
  std::filesystem::path saveDir;
  std::optional<platform::LocalDateTime> date;
  std::string recordFile;
};

// Accepts only 1 to 10 decimal digits within uint32_t: "4294967295" passes, "4294967296" fails the
// range check, "-1" or "+5" the digit check. The 10-digit limit keeps stoull in range, so it
// cannot throw here.
std::optional<uint32_t> parseCount(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  uint64_t value = std::stoull(text);
  if (value > UINT32_MAX) return {};
  return static_cast<uint32_t>(value);
}

// The MS:FILE values of `option`, in time order; returns an error text or "".
std::string readScreenshots(const ParsedArgs& args, const std::string& option, std::vector<Screenshot>& out) {
  // An absent option leaves out untouched and is no error.
  if (!args.values.count(option)) return "";
  for (const std::string& shot : args.values.at(option)) {
    // The first colon splits the value, so the file name may hold further colons: "1500:a:b.png"
    // is time 1500, file "a:b.png".
    size_t colon = shot.find(':');
    auto time = colon == std::string::npos ? std::nullopt : parseCount(shot.substr(0, colon));
    // Refuses a value without a colon, a time that is no count, and an empty file name such as
    // "1500:".
    if (!time || colon + 1 >= shot.size()) return option + " takes MS:FILE.png";
    out.push_back({*time, shot.substr(colon + 1)});
  }
  // stable_sort keeps shots of equal time in command-line order; RunClock needs the ascending
  // order to walk each list with a single index.
  std::stable_sort(out.begin(), out.end(), [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
  return "";
}

// Fills `out` from the parsed arguments; returns an error text or "".
std::string readOptions(const ParsedArgs& args, PlayOptions& out) {
  if (args.positional.size() > 1) return "expected at most one GAME_DIR";
  if (!args.positional.empty()) out.gameDir = args.positional[0];
  // defaultSettingsPath ends in settings.ini, so its parent is the directory; playGame appends
  // settings.ini to configDir again.
  out.configDir = args.value("--config-dir").value_or(defaultSettingsPath().parent_path().string());
  out.headless = args.has("--headless");
  out.inputFile = args.value("--input").value_or("");
  // Replay events are fed only to the headless host, by makeHost.
  if (!out.inputFile.empty() && !out.headless) return "--input needs --headless";
  if (auto v = args.value("--run-for")) {
    if (!(out.runFor = parseCount(*v))) return "--run-for takes a number of milliseconds";
  }
  if (auto v = args.value("--seed")) {
    if (!(out.seed = parseCount(*v))) return "--seed takes a number from 0 to 4294967295";
  }
  // Both screenshot options go through the same routine into their own lists; the first error
  // stops parsing.
  for (auto [option, list] : {std::pair{"--screenshot", &out.screenshots}, {"--window-screenshot", &out.windowScreenshots}}) {
    if (std::string error = readScreenshots(args, option, *list); !error.empty()) return error;
  }
  // Window shots are taken by a host that draws a window, so a headless run refuses them.
  if (!out.windowScreenshots.empty() && out.headless) return "--window-screenshot needs a window";
  if (auto v = args.value("--scale")) {
    if (*v != "fit" && *v != "integer") return "--scale takes fit or integer";
    out.scale = *v == "integer" ? platform::ScaleMode::Integer : platform::ScaleMode::Fit;
  }
  out.dumpFile = args.value("--dump-state").value_or("");
  out.audioCaptureFile = args.value("--audio-capture").value_or("");
  out.textHook = args.has("--texthook");
  out.debug = args.has("--debug");
  out.saveDir = args.value("--save-dir").value_or("");
  if (auto v = args.value("--date")) {
    if (!(out.date = platform::parseLocalDateTime(*v))) return "--date takes \"YYYY-MM-DD HH:MM:SS\"";
  }
  // The order of these checks decides which error is reported when several apply.
  if (!out.audioCaptureFile.empty() && !out.headless) return "--audio-capture needs --headless";
  out.recordFile = args.value("--record").value_or("");
  return "";
}

// Watches the clock for timed screenshots, the run limit and the end signals; all fire inside long effects
// too, and the end of the run asks the host to stop waiting.
class RunClock {
 public:
  // Registers advance as the host's clock observer and the destructor clears it again, so the host
  // never calls into a destroyed RunClock; copying is deleted because the observer captures this.
  RunClock(platform::Host& host, const PlayOptions& options) : host_(host), options_(options) {
    host.setClockObserver([this](uint32_t now) { advance(now); });
  }
  ~RunClock() { host_.setClockObserver(nullptr); }
  RunClock(const RunClock&) = delete;
  RunClock& operator=(const RunClock&) = delete;

  void advance(uint32_t now) {
    // Window shots are only requested here and written by the host when it next draws; a host
    // without window capture skips the shot, but the index still moves on.
    while (nextWindow_ < options_.windowScreenshots.size() && options_.windowScreenshots[nextWindow_].time <= now) {
      const std::string& file = options_.windowScreenshots[nextWindow_++].file;
      if (platform::WindowCapture* capture = host_.windowCapture()) capture->requestWindowScreenshot(file);
    }
    // Each due shot is written at once from the current window contents; a failed write is
    // reported and the run goes on. With shots at 100 and 200 and the clock jumping from 50 to
    // 250, both are written from the same frame.
    while (next_ < options_.screenshots.size() && options_.screenshots[next_].time <= now) {
      std::string error;
      if (!graphics::writePng(options_.screenshots[next_].file, host_.windowContents(), &error)) {
        std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
      }
      ++next_;
    }
    // Once the limit or a signal is seen, every later call sets the flag and asks for a stop
    // again; requestStop makes the host stop waiting so the loop can notice.
    if ((options_.runFor && now >= *options_.runFor) || platform::shutdownSignal() != 0) {
      limitReached_ = true;
      host_.requestStop();
    }
  }
  bool limitReached() const { return limitReached_; }
  // Counts only picture shots; pending window shots are not included.
  size_t screenshotsLeft() const { return options_.screenshots.size() - next_; }

 private:
  platform::Host& host_;
  const PlayOptions& options_;
  size_t next_ = 0;
  size_t nextWindow_ = 0;  // window screenshots are taken by the host when it draws its next frame
  bool limitReached_ = false;
};

std::unique_ptr<platform::Host> makeHost(const PlayOptions& options, std::string& error) {
  // The windowed host takes only the scale mode; replay input was already refused for it by
  // readOptions.
  if (!options.headless) return std::make_unique<platform::SdlHost>(platform::SdlHostOptions{options.scale});
  std::vector<platform::ReplayEvent> events;
  if (!options.inputFile.empty()) {
    auto bytes = persist::readWholeFile(options.inputFile, UINTMAX_MAX, &error);
    if (!bytes) {
      return nullptr;
    }
    // The whole replay file is parsed as one text; any parse error fails the run, with the file
    // name put in front of the message.
    platform::ReplayParse replay = platform::parseReplay({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    if (!replay.error.empty()) {
      error = options.inputFile + ": " + replay.error;
      return nullptr;
    }
    events = std::move(replay.events);
  }
  // Without --input the headless host gets an empty event list.
  return std::make_unique<platform::HeadlessHost>(std::move(events));
}

bool headlessRunOver(const platform::Host& host, const shell::Engine& engine, const PlayOptions& options) {
  // Only a headless run without --run-for ends this way; with --run-for the clock alone ends it.
  if (!options.headless || options.runFor) return false;
  const platform::ScriptedInput* input = host.scriptedInput();
  // Over when the scripted input is used up and the engine waits for the player; a host without
  // scripted input never ends the run here.
  return input && !input->hasPendingInput() && engine.idleUntilInput();
}

// The capture goes to its file as it is mixed: a long run holds none of it in memory.
bool startAudioCapture(platform::Host& host, audio::WavStreamWriter& capture, const PlayOptions& options,
                       std::string& error) {
  // Only a host that hands out its mixed sound can be captured.
  platform::AudioTap* tap = host.audioTap();
  if (!tap) {
    error = "--audio-capture: this host mixes no sound it can hand over";
    return false;
  }
  // Two channels at the device rate, so the file matches what the device mixed.
  if (!capture.open(options.audioCaptureFile, 2, audio::kDeviceRate, &error)) return false;
  // Each mixed block is appended to the file as it comes; capture must outlive the streaming,
  // which playGame ends by passing nullptr before capture.finish.
  tap->streamAudio([&capture](std::span<const int16_t> block) { capture.append(block); });
  return true;
}

// A recorded run replays only with the same seed and date: they are fixed now (the clock's, unless given)
// and written at the head of the recording with the command that replays it.
std::unique_ptr<platform::Host> startRecording(std::unique_ptr<platform::Host> host, PlayOptions& options,
                                               platform::RecordingHost*& recorder, std::string& error) {
  // A missing seed comes from the host's tick count and a missing date from the host clock;
  // filling options means the engine and setDateStart use the same values the header prints.
  if (!options.seed) options.seed = host->ticks();
  if (!options.date) options.date = host->localDateTime();
  const platform::LocalDateTime& d = *options.date;
  char date[32];
  // Formats the date as --date takes it, such as 2000-01-01 00:00:00, so the header's command line
  // can be run as it stands.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  const std::vector<std::string> header = {
      "A recorded session of tavrin play. Replay it with:",
      "tavrin play GAME_DIR --headless --input THIS_FILE --seed " + std::to_string(*options.seed) + " --date \"" +
          date + "\"",
  };
  // The recorder takes over the inner host, and recorder keeps a raw pointer to it for finish;
  // playGame treats a null result as failure, with error set.
  auto recording = platform::RecordingHost::open(std::move(host), options.recordFile, header, error);
  recorder = recording.get();
  return recording;
}

void warn(const std::string& message) { std::fprintf(stderr, "tavrin play: warning: %s\n", message.c_str()); }

// The settings file: a folder that takes no lock (read-only) plays on with settings kept in memory.
void openSettings(persist::SettingsStore& settings, const std::unique_ptr<platform::InstanceLock>& lock,
                  const std::string& lockError) {
  // Without the lock the store is told to keep changes in memory, and lockError says why the lock
  // was not taken.
  if (!lock) {
    warn(lockError + "; settings will not be kept after this run");
    settings.keepInMemory();
  }
  // A load error is only a warning; the run goes on.
  if (!settings.loadError().empty()) warn(settings.loadError() + "; settings not loaded and will not be changed");
}

int playGame(PlayOptions options) {
  platform::LockFailure lockFailure = platform::LockFailure::None;
  std::string error;
  // Taken before any host is made, so a second copy exits with 1 before opening a window. Any
  // other lock failure is not fatal: openSettings handles the null lock.
  auto lock = platform::acquireInstanceLock(options.configDir.string(), kInstanceLockName, &lockFailure, &error);
  if (lockFailure == platform::LockFailure::HeldByAnother) {
    std::fprintf(stderr, "tavrin play: another copy of tavrin is running with the settings in %s\n",
                 options.configDir.string().c_str());
    return 1;
  }
  // Kept apart because error is reused by makeHost and the steps after it.
  const std::string lockError = error;
  std::unique_ptr<platform::Host> host;
  try {
    // The windowed host may throw: a missing display ends the run with 2 and a hint, and any other
    // runtime error becomes a usage error suggesting --headless.
    host = makeHost(options, error);
  } catch (const platform::NoDisplayError& e) {
    std::fprintf(stderr, "tavrin play: %s; to play without a window use --headless\n", e.what());
    return 2;
  } catch (const std::runtime_error& e) {
    error = std::string(e.what()) + " (try --headless)";
  }
  // host is null here after a caught runtime error, or when makeHost could not read or parse the
  // replay.
  if (!host) return usageError("play", error);
  platform::RecordingHost* recorder = nullptr;
  if (!options.recordFile.empty()) {
    // Wrapped before the audio tap and the engine are set up, so everything after this talks to
    // the recorder.
    host = startRecording(std::move(host), options, recorder, error);
    if (!host) return usageError("play", error);
  }
  audio::WavStreamWriter capture;
  if (!options.audioCaptureFile.empty() &&
      !startAudioCapture(*host, capture, options, error)) {
    return usageError("play", error);
  }
  // Only a warning: a windowed run without a sound device plays on without sound.
  if (!options.headless && !host->soundDeviceAvailable()) warn("no sound device found; playing without sound");
  persist::SettingsStore settings(options.configDir / "settings.ini");
  openSettings(settings, lock, lockError);
  // Without --date the host keeps its own start date.
  if (options.date) host->setDateStart(*options.date);
  shell::EngineOptions engineOptions;
  engineOptions.gameDir = options.gameDir;
  engineOptions.seed = options.seed;
  engineOptions.saveDir = options.saveDir;
  engineOptions.tempDir = temporaryDirectory();
  engineOptions.debug = options.debug;
  if (options.textHook) {
    // Each completed line is flushed at once, so a reader on the other end of a pipe sees it
    // without delay.
    engineOptions.textHook = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  shell::Engine engine(*host, settings, std::move(engineOptions));
  // Created after the engine and so destroyed before it, clearing the clock observer while the
  // engine still exists.
  RunClock clock(*host, options);
  // A first advance takes shots due at time 0 and catches a signal that arrived during start-up.
  clock.advance(host->ticks());
  engine.formCreate();
  // The loop asks this callback whether to stop: on the time limit, a signal, or a finished
  // headless replay.
  shell::runMainLoop(*host, engine, [&] {
    clock.advance(host->ticks());  // a signal may arrive while the clock stands still
    return clock.limitReached() || headlessRunOver(*host, engine, options);
  });
  // A signal shuts down in order; a run that ended otherwise saves the global data like a close.
  if (platform::shutdownSignal() != 0) engine.shutdown();
  else engine.endRun();
  // A startup problem is reported only after the run, and it alone decides the exit status below.
  if (!engine.startupProblemDetail.empty()) std::fprintf(stderr, "tavrin play: %s\n", engine.startupProblemDetail.c_str());
  // Pending shots mean the run ended before their time; the message gives the end time and how
  // many were missed.
  if (clock.screenshotsLeft() > 0) {
    std::fprintf(stderr, "tavrin play: the run ended at %u ms, before %zu screenshot(s) were due\n", host->ticks(),
                 clock.screenshotsLeft());
  }
  // Written atomically after the engine has ended, so it holds the final state; a failure is
  // printed but leaves the exit status alone.
  if (!options.dumpFile.empty() && !persist::writeFileAtomic(options.dumpFile, dumpState(engine), &error)) {
    std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
  }
  // The recording is finished before the audio capture; its errors are only printed.
  if (recorder && !recorder->finish(error)) std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
  if (!options.audioCaptureFile.empty()) {
    // The tap is detached before the file is finished, so no block arrives after finish; audioTap
    // is non-null here because startAudioCapture succeeded.
    host->audioTap()->streamAudio(nullptr);
    if (!capture.finish(&error)) std::fprintf(stderr, "tavrin play: %s\n", error.c_str());
  }
  // Write errors after the run are only printed; the exit status is 0 or 2 by the startup problem
  // alone.
  return engine.startupProblem == shell::StartupProblem::None ? 0 : 2;
}

}  // namespace

int runPlayCommand(Args args) {
  platform::installShutdownSignals();  // first: a signal during start-up ends the run in order too
  int exitCode = 0;
  // Options marked false take no value and the rest take one; --screenshot and --window-screenshot
  // may be given more than once.
  auto parsed = parseCommandArgs(args,
                                 {{"--config-dir"}, {"--headless", false}, {"--input"}, {"--run-for"}, {"--seed"},
                                  {"--screenshot"}, {"--window-screenshot"}, {"--scale"}, {"--dump-state"},
                                  {"--audio-capture"}, {"--texthook", false}, {"--save-dir"}, {"--date"}, {"--record"},
                                  {"--debug", false}},
                                 "play", kPlayUsage, exitCode);
  if (!parsed) return exitCode;
  PlayOptions options;
  if (std::string error = readOptions(*parsed, options); !error.empty()) return usageError("play", error);
  // options is passed by value, and startRecording fills a missing seed and date in this copy.
  return playGame(options);
}

}  // namespace tavrin::app
