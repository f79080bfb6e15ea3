#pragma once
// Animations: entries of JPEG frames with a frame period and an optional sound, played at a screen position
// (`anim`) or stored at half size and shown doubled (`animq`). Playback keeps to the clock: frames that
// are late are skipped. The reader checks every table, frame and the sound range against the entry; the
// player draws and paces on the host, and the command adapter does the menu lock and the sound.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/surface.h"
#include "platform/host.h"

namespace tavrin::graphics {

enum AnimFrameKind : int16_t { kAnimKeyFrame = 0, kAnimPartialFrame = 1, kAnimRepeatFrame = 2 };

inline constexpr size_t kAnimHeaderBytes = 24;
inline constexpr int kAnimTableBytesPerFrame = 14;  // kind, x, y (2 bytes each), offset, size (4 each)
inline constexpr int32_t kAnimMemorySoundLimit = 3'999'999;  // longer sounds stream from the file
// `animq`'s doubled picture must fit the screen.
inline constexpr int kAnimHalfWidthLimit = kScreenWidth / 2;
inline constexpr int kAnimHalfHeightLimit = kScreenHeight / 2;

struct AnimFrame {
  int16_t kind = kAnimKeyFrame;
  int16_t x = 0, y = 0;
  int32_t offset = 0, size = 0;
};

struct AnimEntry {
  int32_t period = 0;  // ms; for animq 33 and 15 mean 33⅓ and 66⅔
  int32_t width = 0, height = 0;
  int32_t soundLength = 0, soundOffset = 0;
  std::vector<AnimFrame> frames;
};

// Reads an entry's header and tables. Each fault found is added to `problems` (when given) as a text
// "FIELD: what is wrong". nullopt when the tables do not fit; otherwise the entry, whose frames or sound
// may still be out of range (see animEntryPlayable).
std::optional<AnimEntry> readAnimEntry(std::span<const uint8_t> bytes, std::vector<std::string>* problems = nullptr);
// Checks the frame count, every frame's data range and the sound range against an entry of `entrySize`
// bytes; frames of kind 2 may have no data. Problems are appended as above; true when none.
bool checkAnimEntry(const AnimEntry& entry, size_t entrySize, std::vector<std::string>* problems = nullptr);
// The JPEG data of frame `index` (empty when it has none or lies outside the entry).
std::span<const uint8_t> animFrameData(std::span<const uint8_t> entry, const AnimFrame& frame);

// Doubling a W × H picture into 2W × 2H: quality 0 makes every pixel a 2 × 2 block; otherwise the even
// rows interpolate between horizontal neighbours and the odd rows between the even rows above and below.
// The last two rows and columns, which have no neighbour to interpolate with, repeat the nearest computed
// pixels. `out` must already be 2W × 2H.
void doubleQuick(const Surface& in, Surface& out);
void doubleSmooth(const Surface& in, Surface& out);

// The target time, from the start, of frame `pos`: pos × p for anim; for animq pos × Q / 1000 with
// Q = 33333 for p = 33, 66666 for p = 15, else 1000 × p.
int64_t animTargetMs(int pos, int32_t period, bool doubled);

// What a playback did (the state dump shows the last one).
struct AnimationRun {
  bool played = false;
  std::string name;  // UTF-8
  bool doubled = false;
  std::vector<int> framesDrawn;  // the frames decoded and drawn during the loop, in order
  bool skipped = false;          // the player cut it short
  int durationMs = 0;            // from the start of the loop to its end
};

struct AnimationContext {
  platform::Host& host;
  Surface& backSurface;
  int& skipRequest;
  int quality = 0;  // AnimQuality
};

// Runs steps 3 (animq's surfaces, backSurface white) to 5 of a playback: the paced loop, then the last
// frame (for anim also onto backSurface). `entry` must have passed checkAnimEntry. A frame that does not
// decode is skipped. A click (skipRequest) stops a skippable playback.
void playAnimation(AnimationContext& c, const AnimEntry& entry, std::span<const uint8_t> bytes, int x, int y,
                   bool doubled, bool skippable, AnimationRun& run);

}  // namespace tavrin::graphics
