/*
 * Keeps numbered object slots. Each slot's sheet holds the picture in its top half and the byte
 * mask in its bottom half. The picture is composited over a background into the slot's work
 * surface, which is then copied to the window, the back surface or the off-screen buffer.
 * matchObjectCommand maps a script subcommand to an ObjectOp and its argument text. Fixed objects
 * are recorded by slot and position so that redrawFixedObjects can paint them again onto the back
 * surface. The buffer operations fail while no buffer exists.
 */
#include "graphics/objects.h"

#include <utility>

namespace tavrin::graphics {
namespace {

// A subcommand prefix, its operation, and where its argument text starts in the command.
struct Subcommand {
  std::string_view name;
  ObjectOp op;
  size_t argumentOffset;
};

// Table order decides: "b_set " before "b_show", "set " before nothing that shares its start.
constexpr Subcommand kSubcommands[] = {
    {"load ", ObjectOp::Load, 5},       {"del ", ObjectOp::Delete, 4},       {"set ", ObjectOp::Set, 4},
    {"era ", ObjectOp::Erase, 4},       {"b_make", ObjectOp::MakeBuffer, 6}, {"b_end", ObjectOp::EndBuffer, 5},
    {"b_reset", ObjectOp::ResetBuffer, 7}, {"b_set ", ObjectOp::SetInBuffer, 6}, {"b_show", ObjectOp::ShowBuffer, 6},
    {"fix", ObjectOp::Fix, 4},
};

}  // namespace

ObjectCommand matchObjectCommand(std::string_view text) {
  for (const Subcommand& s : kSubcommands) {
    // A prefix comparison: substr shortens itself when the text is shorter than the name, so the
    // comparison simply fails.
    if (text.substr(0, s.name.size()) == s.name) {
      // An offset at or past the end of the text yields an empty argument.
      return {s.op, s.argumentOffset < text.size() ? text.substr(s.argumentOffset) : std::string_view()};
    }
  }
  // Text that matches no prefix yields a default-constructed command.
  return {};
}

void loadObject(ObjectSet& objects, int n, Surface* picture) {
  ObjectSlot* slot = objects.slot(n);
  if (!slot) return;
  // The slot counts as loaded even without a picture. Its work surface then stays as it was, and
  // when it is empty composeObject draws nothing.
  slot->loaded = true;
  if (!picture) return;
  slot->sheet = std::move(*picture);
  // The work surface is half the sheet's height, with the mask taking the other half. For example,
  // a 64 × 80 sheet gives a 64 × 40 work surface.
  slot->work.resize(slot->sheet.width, slot->sheet.height / 2);
}

void deleteObject(ObjectSet& objects, int n) {
  if (ObjectSlot* slot = objects.loadedSlot(n)) *slot = ObjectSlot{};
}

void composeObject(ObjectSlot& slot, const Surface& background, int x, int y, const BlendKernels& k) {
  Surface& work = slot.work;
  const int h = work.height;
  if (work.empty()) return;
  // Copies the background under the object into the work surface first. The masked composite then
  // runs in place, with the work surface both as the background input and as the output.
  copyRect(work, 0, 0, background, x, y, work.width, h);
  const MutableRows out = mutableRowsOf(work, 0, 0);
  // The picture rows start at sheet row 0 and the mask rows at sheet row h. Each row's byte count
  // is the work surface's stride.
  k.maskedCompositeRows(asInput(out), rowsOf(slot.sheet, 0, 0), rowsOf(slot.sheet, 0, h),
                        static_cast<size_t>(work.stride()), static_cast<size_t>(h), out);
}

bool setObject(ObjectSet& objects, int n, int x, int y, const Surface& backSurface, Surface& window) {
  ObjectSlot* slot = objects.loadedSlot(n);
  if (!slot) return false;
  composeObject(*slot, backSurface, x, y);
  // Only the window receives the object; the back surface keeps what lay under it, so eraseObject
  // can restore the window from it.
  copySurface(window, slot->work, x, y);
  return true;
}

bool fixObject(ObjectSet& objects, int n, int x, int y, Surface& backSurface, Surface& window) {
  if (!setObject(objects, n, x, y, backSurface, window)) return false;
  // Writing the composed object into the back surface makes it part of the background for later
  // draws.
  copySurface(backSurface, objects.slot(n)->work, x, y);
  // A script that fixes an object every frame would grow the list without end: one place per slot and
  // position is enough.
  const auto same = [&](const FixedObject& f) { return f.slot == n && f.x == x && f.y == y; };
  std::erase_if(objects.fixed, same);
  // Appended last, so on redraw this placement is painted over the earlier ones.
  objects.fixed.push_back({n, x, y});
  return true;
}

void redrawFixedObjects(ObjectSet& objects, Surface& backSurface) {
  // Each object is composed over the back surface as it stands, including the fixed objects
  // already redrawn.
  for (const FixedObject& f : objects.fixed) {
    ObjectSlot* slot = objects.loadedSlot(f.slot);
    // Entries whose slot is no longer loaded are skipped but kept in the list.
    if (!slot) continue;
    composeObject(*slot, backSurface, f.x, f.y);
    copySurface(backSurface, slot->work, f.x, f.y);
  }
}

bool eraseObject(ObjectSet& objects, int n, int x, int y, const Surface& backSurface, Surface& window) {
  ObjectSlot* slot = objects.loadedSlot(n);
  if (!slot) return false;
  // Restores the window from the back surface over the area of the slot's work size at (x, y).
  copyRect(window, x, y, backSurface, x, y, slot->work.width, slot->work.height);
  return true;
}

bool makeBuffer(ObjectSet& objects) {
  if (objects.bufferExists) return false;
  // A new screen-sized surface. resetBuffer fills it with the back surface.
  objects.buffer = Surface(kScreenWidth, kScreenHeight);
  objects.bufferExists = true;
  return true;
}

void endBuffer(ObjectSet& objects) {
  // Replaces the buffer with an empty surface, dropping its pixels.
  objects.buffer = Surface();
  objects.bufferExists = false;
}

bool resetBuffer(ObjectSet& objects, const Surface& backSurface) {
  if (!objects.bufferExists) return false;
  copySurface(objects.buffer, backSurface);
  return true;
}

bool setInBuffer(ObjectSet& objects, int n, int x, int y) {
  ObjectSlot* slot = objects.loadedSlot(n);
  if (!objects.bufferExists || !slot) return false;
  // Composes over the buffer and writes the result back into it, so successive placements stack
  // up.
  composeObject(*slot, objects.buffer, x, y);
  copySurface(objects.buffer, slot->work, x, y);
  return true;
}

bool showBuffer(ObjectSet& objects, Surface& window) {
  if (!objects.bufferExists) return false;
  // Copies the whole buffer to the window.
  copySurface(window, objects.buffer);
  return true;
}

}  // namespace tavrin::graphics
