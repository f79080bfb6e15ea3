#pragma once
// The transitions that bring a new picture (backSurface) onto the window from the one it showed
// (previousSurface): 25 numbered effects, each with its own steps, pacing and skip rule, and the timed
// loops the other screen effects share (the cross-fade loop, the mosaic frame, the fade of the sepia fade).
// Everything runs on the host's clock and pumps the host's events between steps, so a click can cut an
// effect short through the skip request.
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/frame_clock.h"
#include "graphics/surface_set.h"
#include "platform/host.h"
#include "script/random.h"
#include "script/variables.h"

namespace tavrin::graphics {

inline constexpr int kEffectCount = 25;  // effects 0 … 24; a higher number draws nothing

// Work areas of the effects, sized on first use and kept for the next transition, so that no step allocates
// or touches fresh memory.
struct TransitionBuffers {
  Surface maskMapSurface;   // effects 21–24
  Surface maskStepSurface;  // effects 21–23
  std::vector<uint8_t> fadeTable;  // effect 17: index old + 256 × new
};

// The settings that turn every transition into a cut.
struct TransitionSettings {
  int32_t gMode = 0;      // the "GMode" setting
  int32_t skipLevel = 0;  // skipping is active
};

// What a transition reads and changes.
struct TransitionContext {
  platform::Host& host;
  SurfaceSet& surfaces;
  script::VariableTable& vars;  // S016 (steps of effect 17), S019 (cut short), S020/S021, S150
  script::Random& random;       // effects 5 and 14
  int& skipRequest;             // non-zero: the player asked to cut the running effect short
  bool& modalOpen;
  bool& effectBusy;
  TransitionSettings settings;
  TransitionBuffers& buffers;
  FrameClock& clock;  // the frame clock every timed display loop shares
};

// Runs effect `effect` from previousSurface to backSurface on the window, with the skip request cleared and
// S019 set to 0 first; a negative number, GMode or skipping gives a cut. Afterwards, in full-screen text mode
// (S150 ≠ 0), previousSurface takes backSurface.
void runTransition(TransitionContext& context, int effect);

// What the effect is called and the period of its steps in ms (0 for the cut and the unpaced effect 15).
std::string_view effectName(int effect);
uint32_t effectPeriodMs(int effect);

// Cross-fades from previousSurface to backSurface: the new picture's weight starts at 0 and grows by `step`
// per period of `periodMs` until it passes 256; ends with backSurface on the window.
void crossFadeLoop(TransitionContext& context, int step, uint32_t periodMs);

// Fills every blockSize × blockSize block of workSurface (corners at multiples of blockSize, clipped) with
// the colour of the block's top-left pixel in `source`, then copies workSurface to the window.
void mosaicFrame(TransitionContext& context, const Surface& source, int blockSize);

// The fade of the sepia fade: from previousSurface to backSurface, weight 48 growing by 8 per 20 ms period
// while below 256, then backSurface on the window. The player cannot cut it short.
void fadeToBackSurface(TransitionContext& context);

// Moves each byte of `current` up to `step` levels toward the byte of `target` at the same place.
void approachRow(uint8_t* current, const uint8_t* target, size_t n, uint8_t step);
void approachRowReference(uint8_t* current, const uint8_t* target, size_t n, uint8_t step);

}  // namespace tavrin::graphics
