// `tavrin effects-sheet`: renders the transitions from one picture to another on virtual time and lays their
// frames out on one contact sheet, a row per effect, so a person can check them at a glance.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "graphics/png_io.h"
#include "graphics/transitions.h"
#include "persist/atomic_file.h"
#include "platform/headless/headless_host.h"
#include "script/system_variables.h"

namespace tavrin::app {
namespace {

// Printed by parseCommandArgs for --help; every error path in this file returns 2.
constexpr const char* kSheetUsage =
    "usage: tavrin effects-sheet OLD.png NEW.png OUT.png [--effect N]\n"
    "\n"
    "Runs every transition effect (0 to 24), or only effect N, from picture OLD to picture NEW on virtual\n"
    "time and writes a contact sheet to OUT.png: one row per effect, labelled with its number on the left,\n"
    "showing the frame on the window at 1/6, 2/6 … 5/6 of the effect's duration and its last frame, each\n"
    "at a quarter of the size and labelled with its time in milliseconds. An effect that takes no time\n"
    "(the cut, the unpaced colour band) is sampled at the same fractions of its frames instead. Pictures\n"
    "of another size than 800 x 600 are stretched to it. Exit status: 0 on success, 2 on any error.\n";

// Five sample times (1/6 … 5/6) plus the final frame give six columns per row.
constexpr int kColumns = 6;
constexpr int kScale = 4;
// Thumbnails are a quarter of the screen in each direction, made by averaging kScale × kScale
// blocks.
constexpr int kThumbWidth = graphics::kScreenWidth / kScale, kThumbHeight = graphics::kScreenHeight / kScale;
constexpr int kGap = 6, kLabelWidth = 56, kCaptionHeight = 14;
// Each row holds a thumbnail, its time caption below it, and a gap.
constexpr int kRowHeight = kThumbHeight + kCaptionHeight + kGap;
constexpr uint8_t kBackground = 40, kInk = 235;

int fail(const std::string& message) { return commandError("effects-sheet", message); }

// The frames one effect shows: the window at the sample times, and its last frame.
struct EffectFrames {
  // Holds the samples in time order followed by the last frame, so there are kColumns entries
  // after finish().
  std::vector<graphics::Surface> frames;
  // The caption times in ms, parallel to frames; entries are 0 when the effect was sampled by
  // frame count.
  std::vector<uint32_t> times;
  // The probe run's clock after the effect; 0 means the effect took no virtual time.
  uint32_t duration = 0;
  // The number of present() calls seen during the probe run.
  int presents = 0;
};

// A headless host that keeps, at every presented frame, the frames the sheet asks for.
class SamplingHost final : public platform::Host {
 public:
  // targets must be ascending: present() fills samples strictly in order and compares only against
  // the next unfilled target.
  SamplingHost(std::vector<uint32_t> targets, bool byFrame) : targets_(std::move(targets)), byFrame_(byFrame) {}

  uint32_t ticks() override { return inner_.ticks(); }
  void sleep(uint32_t ms) override { inner_.sleep(ms); }
  void pumpEvents() override { inner_.pumpEvents(); }
  void setEventSink(platform::EventSink* sink) override { inner_.setEventSink(sink); }
  graphics::Surface& windowContents() override { return inner_.windowContents(); }
  void present() override;
  // Dialogs, menus, window placement and audio are no-ops or fixed answers, so an effect never
  // waits on a user or a device.
  void messageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override {}
  bool askOkCancel(const std::string& text, const std::string& caption) override { return true; }
  void setTitle(const std::string& title) override {}
  void setWindowPosition(int x, int y) override {}
  void setMenuBar(const platform::MenuBarView& menu) override {}
  void openPopupMenu() override {}
  bool setDisplayMode(platform::DisplayMode mode) override { return false; }
  platform::ScreenPoint pictureOrigin() override { return {}; }
  void warpPointer(platform::ScreenPoint origin, int x, int y) override {}
  platform::ScreenSize screenSize() override { return inner_.screenSize(); }
  bool soundDeviceAvailable() override { return false; }
  bool openAudio(int sampleRate, AudioRender render) override { return false; }
  void closeAudio() override {}
  platform::FontService& fonts() override { return inner_.fonts(); }
  platform::LocalDateTime localDateTime() override { return inner_.localDateTime(); }

  // Times in targets_ are measured from this tick.
  void begin() { start_ = inner_.ticks(); }
  // Samples that no frame came after take the last frame.
  std::vector<graphics::Surface> finish();
  int presents() const { return presents_; }

 private:
  platform::HeadlessHost inner_;
  // Either times since begin() or frame numbers, depending on byFrame_.
  std::vector<uint32_t> targets_;  // times since begin(), or frame numbers
  bool byFrame_;
  uint32_t start_ = 0;
  int presents_ = 0;
  // The window as it was at the previous present, used as the sample when a later present
  // overshoots a target time.
  graphics::Surface latest_;
  std::vector<graphics::Surface> samples_;
};

// Counts every present and takes samples either by frame number or by time, depending on the mode.
void SamplingHost::present() {
  ++presents_;
  const uint32_t now = inner_.ticks() - start_;
  if (byFrame_) {
    // In frame mode, once the present count reaches a target frame number, the current window is
    // taken; one present can satisfy several equal targets.
    while (samples_.size() < targets_.size() && static_cast<uint32_t>(presents_) >= targets_[samples_.size()]) {
      samples_.push_back(inner_.windowContents());
    }
    return;
  }
  // The frame on the window at time T is the last one presented at or before T.
  while (presents_ > 1 && samples_.size() < targets_.size() && now > targets_[samples_.size()]) samples_.push_back(latest_);
  latest_ = inner_.windowContents();
}

// Targets never passed take the current window, and then the last frame is appended, so the result
// always has targets.size() + 1 surfaces.
std::vector<graphics::Surface> SamplingHost::finish() {
  while (samples_.size() < targets_.size()) samples_.push_back(inner_.windowContents());
  samples_.push_back(inner_.windowContents());
  return std::move(samples_);
}

struct Pictures {
  graphics::Surface older, newer;
};

// Previous surface = old picture and back surface = new picture, and the window starts on the old
// picture. Every call builds fresh variables, random state, buffers and clock, so both runs in
// renderEffect start from the same fresh state.
void runEffect(platform::Host& host, const Pictures& pictures, int effect) {
  graphics::SurfaceSet surfaces;
  surfaces.previousSurface = pictures.older;
  surfaces.backSurface = pictures.newer;
  host.windowContents() = pictures.older;
  script::VariableTable vars;
  vars.s(script::kSysLeftCentre) = 250;  // the side characters' centres of the usual layout
  vars.s(script::kSysRightCentre) = 550;
  script::Random random;
  int skipRequest = graphics::kSkipNone;
  bool modalOpen = false, effectBusy = false;
  graphics::TransitionBuffers buffers;
  graphics::FrameClock clock;
  graphics::TransitionContext context{host, surfaces, vars, random, skipRequest, modalOpen, effectBusy, {}, buffers, clock};
  graphics::runTransition(context, effect);
}

// The effect runs twice: once to learn its duration and frame count, once to take its samples.
EffectFrames renderEffect(const Pictures& pictures, int effect) {
  // In frame mode with no targets, the probe takes no samples; it only counts presents and lets
  // the clock run.
  SamplingHost probe({}, true);
  probe.begin();
  runEffect(probe, pictures, effect);
  EffectFrames result;
  // The duration is read as the probe's clock after the run.
  result.duration = probe.ticks();
  result.presents = probe.presents();
  // Zero-duration effects (the cut, the unpaced band) are sampled by frame number instead.
  const bool byFrame = result.duration == 0;
  std::vector<uint32_t> targets;
  for (int i = 1; i < kColumns; ++i) {
    // Frame targets round up: with 7 presents, i = 1 gives (7 + 5) / 6 = 2 and i = 5 gives 6. Time
    // targets truncate: a 600 ms effect gives 100, 200 … 500.
    targets.push_back(byFrame ? static_cast<uint32_t>((result.presents * i + kColumns - 1) / kColumns)
                              : result.duration * static_cast<uint32_t>(i) / kColumns);
    // Frame-sampled captions are 0 here; drawRow skips captions when duration is 0.
    result.times.push_back(byFrame ? 0 : targets.back());
  }
  result.times.push_back(result.duration);
  SamplingHost host(targets, byFrame);
  host.begin();
  runEffect(host, pictures, effect);
  result.frames = host.finish();
  return result;
}

// A 3 × 5 bitmap of each digit, one row per 3 bits (high bit left).
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

// Draws each decimal digit of `value` as a 3 × 5 glyph, each bit a scale × scale square of kInk.
// Pixels past the right or bottom edge are dropped; x and y are never negative here.
void drawNumber(graphics::Surface& sheet, int x, int y, uint32_t value, int scale) {
  const std::string text = std::to_string(value);
  for (char c : text) {
    // std::to_string of an unsigned value yields only the digits '0' to '9', so the index stays
    // within kDigits.
    const auto& glyph = kDigits[static_cast<size_t>(c - '0')];
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        // Column 0 tests bit 2. For example, the row value 5 (binary 101) lights the left and
        // right columns.
        if ((glyph[static_cast<size_t>(row)] >> (2 - col) & 1) == 0) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int px = x + col * scale + dx, py = y + row * scale + dy;
            if (px < sheet.width && py < sheet.height) std::fill_n(sheet.row(py) + 3 * px, 3, kInk);
          }
        }
      }
    }
    // Advances by three glyph columns plus one column of space.
    x += 4 * scale;
  }
}

// A quarter-size copy, each pixel the mean of a 4 × 4 block.
void drawThumbnail(graphics::Surface& sheet, int x0, int y0, const graphics::Surface& frame) {
  // Reads kScale × kScale source pixels per thumbnail pixel, so `frame` must be at least
  // screen-sized; readPicture stretches pictures to that size.
  for (int y = 0; y < kThumbHeight; ++y) {
    for (int x = 0; x < kThumbWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < kScale; ++dy) {
          for (int dx = 0; dx < kScale; ++dx) sum += frame.row(y * kScale + dy)[3 * (x * kScale + dx) + c];
        }
        // The integer mean truncates, so a block averaging 12.9 becomes 12.
        sheet.row(y0 + y)[3 * (x0 + x) + c] = static_cast<uint8_t>(sum / (kScale * kScale));
      }
    }
  }
}

void drawRow(graphics::Surface& sheet, int row, int effect, const EffectFrames& frames) {
  // Row `row` starts one gap from the top plus row × kRowHeight; the effect number sits at x = 8,
  // drawn four times as large as the captions.
  const int top = kGap + row * kRowHeight;
  drawNumber(sheet, 8, top + 4, static_cast<uint32_t>(effect), 4);
  for (size_t i = 0; i < frames.frames.size(); ++i) {
    const int left = kLabelWidth + static_cast<int>(i) * (kThumbWidth + kGap);
    drawThumbnail(sheet, left, top, frames.frames[i]);
    // Time captions appear only for effects sampled by time.
    if (frames.duration > 0) drawNumber(sheet, left, top + kThumbHeight + 2, frames.times[i], 2);
  }
}

// Nearest-neighbour stretch to the screen's size.
graphics::Surface toScreenSize(const graphics::Surface& picture) {
  if (picture.width == graphics::kScreenWidth && picture.height == graphics::kScreenHeight) return picture;
  graphics::Surface out(graphics::kScreenWidth, graphics::kScreenHeight);
  for (int y = 0; y < out.height; ++y) {
    // int64 keeps y × height from overflowing for large pictures. For example, a 400-wide source
    // maps x = 799 to 799 × 400 / 800 = 399.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * picture.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * picture.width / out.width);
      std::copy_n(picture.row(sy) + 3 * sx, 3, out.row(y) + 3 * x);
    }
  }
  return out;
}

std::optional<graphics::Surface> readPicture(const std::string& path) {
  std::string readError;
  // UINTMAX_MAX places no size limit on the picture file.
  const auto bytes = persist::readWholeFile(path, UINTMAX_MAX, &readError);
  if (!bytes) {
    fail(readError);
    return std::nullopt;
  }
  graphics::Surface picture;
  std::string error;
  if (!graphics::readPng(*bytes, picture, nullptr, nullptr, &error)) {
    fail(path + ": " + error);
    return std::nullopt;
  }
  return toScreenSize(picture);
}

std::optional<int> parseEffect(const std::string& text) {
  // Only plain digits, at most six, are accepted, so std::stoi cannot overflow or throw; signs and
  // spaces are refused.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return {};
  return std::stoi(text);
}

}  // namespace

int runEffectsSheetCommand(Args args) {
  int exitCode = 0;
  auto parsed = parseCommandArgs(args, {{"--effect"}}, "effects-sheet", kSheetUsage, exitCode);
  if (!parsed) return exitCode;
  const auto& pos = parsed->positional;
  if (pos.size() != 3) return usageError("effects-sheet", "expected OLD.png NEW.png OUT.png");
  std::vector<int> effects;
  if (auto value = parsed->value("--effect")) {
    const auto effect = parseEffect(*value);
    if (!effect) return usageError("effects-sheet", "--effect takes an effect number");
    effects.push_back(*effect);
  } else {
    // Without --effect, every effect from 0 to kEffectCount − 1 gets a row.
    for (int e = 0; e < graphics::kEffectCount; ++e) effects.push_back(e);
  }
  auto older = readPicture(pos[0]);
  auto newer = readPicture(pos[1]);
  // Both pictures are read before the check, so a failure on each is reported.
  if (!older || !newer) return 2;
  const Pictures pictures{std::move(*older), std::move(*newer)};
  // The width fits the label column and kColumns thumbnails each followed by a gap; the height has
  // one row per effect plus the top gap.
  graphics::Surface sheet(kLabelWidth + kColumns * (kThumbWidth + kGap), kGap + static_cast<int>(effects.size()) * kRowHeight);
  sheet.fill(kBackground, kBackground, kBackground);
  for (size_t row = 0; row < effects.size(); ++row) {
    const EffectFrames frames = renderEffect(pictures, effects[row]);
    drawRow(sheet, static_cast<int>(row), effects[row], frames);
    // One progress line per effect, with the duration and present count from the probe run.
    std::printf("effect %2d  %-26s %5u ms  %3d frames\n", effects[row], std::string(graphics::effectName(effects[row])).c_str(),
                frames.duration, frames.presents);
  }
  std::string error;
  // The sheet is written once, after every row has been drawn.
  if (!graphics::writePng(pos[2], sheet, &error)) return fail(error);
  return 0;
}

}  // namespace tavrin::app
