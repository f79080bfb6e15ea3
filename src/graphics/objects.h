#pragma once
// Objects: small masked pictures a script puts on the screen at computed positions (the `obj_` commands).
// An object is composed over its background in its own work surface and drawn straight onto the window,
// optionally also onto the back surface, or collected in an off-screen buffer shown in one piece. Objects
// are not part of the scene: the next show replaces them. Nothing here waits or evaluates expressions;
// the command adapter does that.
#include <array>
#include <string_view>
#include <vector>

#include "graphics/blend.h"
#include "base/surface.h"

namespace tavrin::graphics {

inline constexpr int kObjectSlots = 32;

struct ObjectSlot {
  bool loaded = false;
  Surface sheet;  // the picture in the top half, its mask in the bottom half
  Surface work;   // sheet width × half the sheet height: the object over its background
};

// An object drawn onto the back surface by `fix`.
struct FixedObject {
  int slot = 0, x = 0, y = 0;
};

struct ObjectSet {
  std::array<ObjectSlot, kObjectSlots> slots{};
  Surface buffer;  // 800 × 600 while it exists
  bool bufferExists = false;
  std::vector<FixedObject> fixed;  // since the last show, in order: an update keeps them on the back surface

  // The slot numbered n, or nullptr outside 0–31.
  ObjectSlot* slot(int n) { return n >= 0 && n < kObjectSlots ? &slots[static_cast<size_t>(n)] : nullptr; }
  // A loaded slot, or nullptr.
  ObjectSlot* loadedSlot(int n) {
    ObjectSlot* s = slot(n);
    return s && s->loaded ? s : nullptr;
  }
};

// The subcommands, recognised in this order by comparing the text after "obj_" with each name for that
// name's length.
enum class ObjectOp { Load, Delete, Set, Erase, MakeBuffer, EndBuffer, ResetBuffer, SetInBuffer, ShowBuffer, Fix, None };

struct ObjectCommand {
  ObjectOp op = ObjectOp::None;
  std::string_view arguments;  // comma-separated expressions (for load: n, then the picture name)
};
ObjectCommand matchObjectCommand(std::string_view afterPrefix);

// `load`: the slot is marked loaded (its surfaces created) even when `picture` is empty, which keeps the
// old picture; otherwise the sheet takes the picture and work is sized to the object.
void loadObject(ObjectSet& objects, int n, Surface* picture);
// `del`.
void deleteObject(ObjectSet& objects, int n);

// Composes object `slot` over the w × h region at (x, y) of `background` in its work surface (the parts
// outside the background keep what work held: they are never shown).
void composeObject(ObjectSlot& slot, const Surface& background, int x, int y,
                   const BlendKernels& k = activeBlendKernels());
// `set`: the object over backSurface, drawn onto the window (clipped). False for an empty slot.
bool setObject(ObjectSet& objects, int n, int x, int y, const Surface& backSurface, Surface& window);
// `fix`: as set, and the object drawn onto backSurface too (and remembered until the next show).
bool fixObject(ObjectSet& objects, int n, int x, int y, Surface& backSurface, Surface& window);
// After an update has rebuilt the back surface: the fixed objects drawn onto it again, in order.
void redrawFixedObjects(ObjectSet& objects, Surface& backSurface);
// A show replaces every object: none stays fixed.
inline void forgetFixedObjects(ObjectSet& objects) { objects.fixed.clear(); }
// `era`: the region of backSurface under the object put back on the window.
bool eraseObject(ObjectSet& objects, int n, int x, int y, const Surface& backSurface, Surface& window);

// The buffer: `b_make` (true when it was created now), `b_end`, `b_reset` (backSurface copied in; true
// when the buffer exists), `b_set` (the object composed over the buffer and drawn into it), `b_show`.
bool makeBuffer(ObjectSet& objects);
void endBuffer(ObjectSet& objects);
bool resetBuffer(ObjectSet& objects, const Surface& backSurface);
bool setInBuffer(ObjectSet& objects, int n, int x, int y);
bool showBuffer(ObjectSet& objects, Surface& window);

}  // namespace tavrin::graphics
