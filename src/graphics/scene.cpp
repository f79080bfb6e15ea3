/*
 * Carries out the script's picture commands on the scene. parseImageCommand splits an argument
 * into a name, an effect and a slot. displayImage then dispatches on the name's first letter to
 * load a background, a character with its mask, or a solid colour, and clearCharacters removes
 * characters. Each command updates the saved SceneRecord and the presence value in kSysCharacters,
 * which reloadSceneFromRecord replays later. composeScene copies the background, draws the
 * characters that presence names, and applies the filter. At skip level 3, names and presence are
 * recorded but nothing is loaded.
 */
#include "graphics/scene.h"

#include <algorithm>

#include "graphics/blend.h"
#include "script/command_table.h"
#include "base/encoding.h"
#include "script/system_variables.h"

namespace tavrin::graphics {
namespace {

// Only the first 64 characters of a command argument are examined.
constexpr size_t kImageArgumentChars = 64;
// A presence value meaning the centre character alone. Otherwise value 1 marks the left character
// and 2 the right, so 4 never combines with them.
constexpr int kCentreOnly = 4;

std::string limitName(std::string_view name) { return text::truncateShiftJis(name, kSceneNameChars); }

int32_t& presence(script::VariableTable& vars) { return vars.s(script::kSysCharacters); }

// A hex digit d gives d × 16, so 'f' gives 240; 'g' or 'G' gives 255; any other character gives 0.
uint8_t colourDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>((c - '0') * 16);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>((c - 'a' + 10) * 16);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>((c - 'A' + 10) * 16);
  if (c == 'g' || c == 'G') return 255;
  return 0;
}

// cgList holds upper-cased names, so the name is folded before comparing, and every matching index
// is marked.
void markSeenIfListed(SceneContext& context, const std::string& name) {
  if (!context.cgList) return;
  const std::string folded = text::foldUpper(name);
  for (size_t i = 0; i < context.cgList->size(); ++i) {
    if ((*context.cgList)[i] == folded) context.cgSeen.set(static_cast<int>(i));
  }
}

// The seen flag and the record are updated before the load, so they keep the name even when
// skipping or when the load fails. Only a successful gra clears the characters; grb keeps them.
bool displayBackground(SceneContext& context, const std::string& name, bool isGra) {
  markSeenIfListed(context, name);
  context.record.backgroundName = limitName(name);
  if (context.skipLevel == 3) return false;
  if (!loadGraphic(context.archives, name, context.surfaces.backgroundSurface, context.buffers)) return false;
  if (isGra) presence(context.vars) = 0;
  return isGra;
}

// Loads a character and its mask ("M" in place of the first character of the name).
bool loadCharacter(SceneContext& context, const std::string& name, Surface& picture, Surface& mask) {
  // The mask's load result is ignored: a missing mask leaves the mask surface as it was, and the
  // character still counts as loaded.
  if (!loadGraphic(context.archives, name, picture, context.buffers)) return false;
  std::string maskName = name;
  // name is not empty here, because displayImage dispatched on its first character.
  maskName[0] = 'M';
  loadGraphic(context.archives, maskName, mask, context.buffers);
  return true;
}

bool displayCharacter(SceneContext& context, const ImageCommand& command, bool isGra) {
  // When V888 is non-zero, the rewritten name is the one recorded and loaded.
  std::string name = context.vars.v(888) != 0 ? rewriteCharacterName(command.name) : command.name;
  SurfaceSet& s = context.surfaces;
  int32_t& present = presence(context.vars);
  // Slot 0 is the centre. It replaces any side characters by setting presence to kCentreOnly, but
  // only when skipping or when the load succeeds.
  if (command.slot == 0) {
    context.record.charName = limitName(name);
    if (context.skipLevel == 3) {
      present = kCentreOnly;
      return false;
    }
    if (loadCharacter(context, name, s.centreCharSurface, s.centreMaskSurface)) {
      if (context.vars.s(script::kSysMirrorCentre) == 1) {
        mirrorCharacter(s.centreCharSurface);
        mirrorCharacter(s.centreMaskSurface);
      }
      present = kCentreOnly;
    }
    return isGra;
  }
  const bool left = command.slot == 'L';
  // Keeping bits 1 and 2 drops kCentreOnly (4 & 3 is 0), so a side character placed over a centre
  // one removes the centre.
  present &= 3;
  (left ? context.record.charName : context.record.rightCharName) = limitName(name);
  const int bit = left ? 1 : 2;
  if (context.skipLevel == 3) {
    present |= bit;
    return false;
  }
  if (loadCharacter(context, name, left ? s.leftCharSurface : s.rightCharSurface,
                    left ? s.leftMaskSurface : s.rightMaskSurface)) {
    present |= bit;
  }
  return isGra;
}

// The colour code itself becomes the background name. Unless skipping, the fill clears the
// characters for gra and grb alike.
bool displaySolid(SceneContext& context, const std::string& name, bool isGra) {
  context.record.backgroundName = limitName(name);
  if (context.skipLevel == 3) return false;
  uint8_t blue = 0, green = 0, red = 0;
  solidColour(name, blue, green, red);
  context.surfaces.backgroundSurface.fill(blue, green, red);
  presence(context.vars) = 0;
  return isGra;
}

// The centre character is centred with its mask's size; a picture larger than the screen is clipped.
void drawCentre(SurfaceSet& s) {
  // Placement follows the mask's width. A mask 100 columns wider than the screen gives x = −50,
  // skips the picture's first 50 columns, and draws at most the screen's width.
  const Surface& mask = s.centreMaskSurface;
  const int w = std::min(mask.width, s.centreCharSurface.width);
  const int h = std::min({mask.height, s.centreCharSurface.height, kScreenHeight});
  const int x = (kScreenWidth - mask.width) / 2;
  const int left = std::max(x, 0);
  const int skip = left - x;  // columns of the picture left of the screen
  const int columns = std::min(w - skip, kScreenWidth - left);
  if (columns <= 0 || h <= 0) return;
  // The scene is both the composite's under input and its output, so the character is blended onto
  // the background in place.
  const MutableRows out = mutableRowsOf(s.sceneSurface, left, 0);
  activeBlendKernels().maskedCompositeRows(asInput(out), rowsOf(s.centreCharSurface, skip, 0), rowsOf(mask, skip, 0),
                                           static_cast<size_t>(columns) * 3, static_cast<size_t>(h), out);
}

// The character's middle column sits at centreX and its top at row 0; clippedMaskedBlit handles
// any part off the screen.
void drawSide(SurfaceSet& s, bool left, int centreX) {
  const Surface& picture = left ? s.leftCharSurface : s.rightCharSurface;
  const Surface& mask = left ? s.leftMaskSurface : s.rightMaskSurface;
  clippedMaskedBlit(s.sceneSurface, picture, mask, centreX - picture.width / 2, 0);
}

// applySceneFilter clamps the level to 0–16, so the amount passed to darken is 0–256 in steps of
// 16.
void darkenScene(Surface& scene, int level) {
  darken(scene, level * 16, scene);
}

// Each pixel's average a becomes blue a/4, green 3a/4 and red a: a grey of 200 becomes 50, 150,
// 200.
void sepia(Surface& scene) {
  for (int y = 0; y < scene.height; ++y) {
    uint8_t* p = scene.row(y);
    for (int x = 0; x < scene.width; ++x, p += 3) {
      const int a = (p[0] + p[1] + p[2]) / 3;
      p[0] = static_cast<uint8_t>(a >> 2);
      p[1] = static_cast<uint8_t>((3 * a) >> 2);
      p[2] = static_cast<uint8_t>(a);
    }
  }
}

void grey(Surface& scene) {
  for (int y = 0; y < scene.height; ++y) {
    uint8_t* p = scene.row(y);
    for (int x = 0; x < scene.width; ++x, p += 3) {
      p[0] = p[1] = p[2] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
    }
  }
}

// Swaps each pixel of a top row with the opposite pixel of the matching bottom row.
void rotateHalfTurn(Surface& scene) {
  const int w = scene.width;
  for (int i = 0; i < scene.height / 2; ++i) {
    uint8_t* top = scene.row(i);
    uint8_t* bottom = scene.row(scene.height - 1 - i);
    for (int x = 0; x < w; ++x) std::swap_ranges(top + x * 3, top + x * 3 + 3, bottom + (w - 1 - x) * 3);
  }
}

}  // namespace

// The name runs up to the first space, comma or ']'. After it, each digit run sets the effect, and
// the last run wins. An L or R letter in either case sets the slot, and ']' ends the scan. "B01
// 2,l]" gives name B01, effect 2 and slot 'L'.
ImageCommand parseImageCommand(std::string_view text) {
  ImageCommand command;
  text = text.substr(0, std::min(text.size(), kImageArgumentChars));
  const size_t end = text.find_first_of(" ,]");
  command.name = std::string(text.substr(0, end));
  if (end == std::string_view::npos || text[end] == ']') return command;
  for (size_t i = end; i < text.size() && text[i] != ']'; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      int value = 0;
      // Clamping at 2^20 on every step keeps value × 10 + 9 within int however many digits follow.
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 1 << 20);
      command.effect = value;
      // Steps back so that the loop's increment lands on the first non-digit, which is then
      // examined too.
      --i;
    } else if (c == 'L' || c == 'l') {
      command.slot = 'L';
    } else if (c == 'R' || c == 'r') {
      command.slot = 'R';
    }
  }
  return command;
}

// An empty name or an unknown first letter changes nothing and returns false.
bool displayImage(SceneContext& context, const ImageCommand& command, bool isGra) {
  if (command.name.empty()) return false;
  switch (command.name[0]) {
    case 'A':
    case 'a': return displayBackground(context, command.name, isGra);
    case 'B':
    case 'b': return displayCharacter(context, command, isGra);
    case 'S':
    case 's': return displaySolid(context, command.name, isGra);
    default: return false;
  }
}

// displaySolid clears presence, and each character load rewrites presence and the record. So both
// are copied first and put back at the end, leaving them exactly as saved. isGra is false, so a
// background load keeps the characters.
void reloadSceneFromRecord(SceneContext& context) {
  const int32_t present = presence(context.vars);
  const SceneRecord names = context.record;
  if (!names.backgroundName.empty()) displayImage(context, {names.backgroundName, -1, 0}, false);
  if (present == kCentreOnly && !names.charName.empty()) displayImage(context, {names.charName, -1, 0}, false);
  if (present != kCentreOnly && (present & 1) && !names.charName.empty()) displayImage(context, {names.charName, -1, 'L'}, false);
  if (present != kCentreOnly && (present & 2) && !names.rightCharName.empty()) {
    displayImage(context, {names.rightCharName, -1, 'R'}, false);
  }
  context.record = names;
  presence(context.vars) = present;
}

// A centre character is always cleared whole. Otherwise a final L or R keeps only the other side's
// bit, so presence 3 with "1L" becomes 2, and anything else clears both. Only full clears empty
// the record's names.
int clearCharacters(SceneContext& context, std::string_view argument) {
  int32_t& present = presence(context.vars);
  const char last = argument.empty() ? '\0' : argument.back();
  if (present == kCentreOnly) {
    present = 0;
    context.record.charName.clear();
    context.record.rightCharName.clear();
  } else if (last == 'L' || last == 'l') {
    present &= 2;
  } else if (last == 'R' || last == 'r') {
    present &= 1;
  } else {
    present = 0;
    context.record.charName.clear();
    context.record.rightCharName.clear();
  }
  return script::parseDecimal(argument);
}

// A character missing from a short name gives 0 for its channel.
void solidColour(std::string_view name, uint8_t& blue, uint8_t& green, uint8_t& red) {
  auto at = [&](size_t i) { return i < name.size() ? colourDigit(name[i]) : uint8_t{0}; };
  blue = at(1);
  green = at(2);
  red = at(3);
}

// "Bs123" becomes "B123" and then "B103". A name of one character is returned as it is.
std::string rewriteCharacterName(std::string_view name) {
  std::string out(name);
  if (out.size() > 1 && (out[1] == 's' || out[1] == 'S')) out.erase(1, 1);
  if (out.size() >= 2) out[out.size() - 2] = '0';
  return out;
}

// The surface keeps its size: a picture of another height than 600 is stretched to 600 rows, of which
// the surface shows its own height.
void mirrorCharacter(Surface& surface) {
  // Output row y reads source row y × height / kScreenHeight, computed in 64 bits so the product
  // cannot overflow, with its pixels taken in reverse order.
  if (surface.empty()) return;
  Surface mirrored(surface.width, surface.height);
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* source = surface.row(static_cast<int>(static_cast<int64_t>(y) * surface.height / kScreenHeight));
    uint8_t* out = mirrored.row(y);
    for (int x = 0; x < surface.width; ++x) std::copy_n(source + (surface.width - 1 - x) * 3, 3, out + x * 3);
  }
  surface = std::move(mirrored);
}

// Starts from a fresh copy of the background, so characters and filters never build up across
// calls. With S024 non-zero the right character is drawn first and the left over it; otherwise the
// left is drawn first and the right over it.
void composeScene(SurfaceSet& s, const script::VariableTable& vars) {
  copySurface(s.sceneSurface, s.backgroundSurface);
  const int present = vars.s(script::kSysCharacters);
  if (present == kCentreOnly) {
    drawCentre(s);
  } else {
    const bool rightFirst = vars.s(script::kSysDrawOrder) != 0;
    for (bool left : {!rightFirst, rightFirst}) {
      if (present & (left ? 1 : 2)) drawSide(s, left, left ? vars.s(script::kSysLeftCentre) : vars.s(script::kSysRightCentre));
    }
  }
  applySceneFilter(s.sceneSurface, vars.s(script::kSysSceneFilter), vars.s(script::kSysFilterDarkening));
}

// Filter numbers other than 1 to 4 leave the scene unchanged.
void applySceneFilter(Surface& scene, int filter, int darkLevel) {
  switch (filter) {
    case 1: darkenScene(scene, std::clamp(darkLevel, 0, 16)); break;
    case 2: sepia(scene); break;
    case 3: grey(scene); break;
    case 4: rotateHalfTurn(scene); break;
    default: break;
  }
}

// Each pixel is clipped on its own against both surfaces, so any rectangle and offset are
// accepted. With x1 = −2, drawing starts at source column 0, placed at dx + 2.
void drawPartsRect(Surface& window, const Surface& parts, int x1, int y1, int x2, int y2, int dx, int dy) {
  for (int y = std::max(y1, 0); y < y2 && y < parts.height; ++y) {
    const int ty = dy + (y - y1);
    if (ty < 0 || ty >= window.height) continue;
    for (int x = std::max(x1, 0); x < x2 && x < parts.width; ++x) {
      const int tx = dx + (x - x1);
      if (tx < 0 || tx >= window.width) continue;
      const uint8_t* p = parts.row(y) + x * 3;
      if (p[0] == 255 && p[1] == 255 && p[2] == 0) continue;  // cyan is transparent
      std::copy_n(p, 3, window.row(ty) + tx * 3);
    }
  }
}

}  // namespace tavrin::graphics
