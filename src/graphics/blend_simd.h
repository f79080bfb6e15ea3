#pragma once
// The kernel tables of each path, shared by the dispatcher and the vectorised units. The vectorised
// units are compiled for their instruction set and call no inline library code, so no function built
// for a wider set can be picked by the linker for code that runs where the processor lacks it.
#include "graphics/blend.h"

namespace tavrin::graphics::detail {

extern const BlendKernels kReferenceKernels;
#if defined(__x86_64__)
extern const BlendKernels kSse2Kernels;
extern const BlendKernels kAvx2Kernels;
#endif

// Weights taken from callers are clamped once per call, alike in every path. Unnamed so that each unit
// keeps its own copy, built for its own instruction set.
namespace {
inline int clampWeight(int w) { return w < 0 ? 0 : w > 256 ? 256 : w; }
}  // namespace

}  // namespace tavrin::graphics::detail
