#pragma once
// The scene: what the script has put on screen (background, centre or side characters, solid colour),
// how `gra`/`grb`/`clrb` change it, and how it is composed with its filter into the scene surface.
#include <string>
#include <string_view>
#include <vector>

#include "base/bit_array.h"
#include "graphics/picture_loader.h"
#include "graphics/surface_set.h"
#include "resources/archive.h"
#include "script/variables.h"

namespace tavrin::graphics {

inline constexpr size_t kSceneNameChars = 29;

// What the current scene consists of; saved with a game so the picture can be rebuilt.
struct SceneRecord {
  std::string backgroundName;  // the last A or S name (an S name is the colour code itself)
  std::string charName;        // the last centre or left character
  std::string rightCharName;   // the last right character
};

// A `gra`/`grb` argument: the picture name, then optional digits (the effect) and a slot letter.
struct ImageCommand {
  std::string name;
  int effect = -1;  // −1 when no digits were given (shown as effect 0)
  char slot = 0;    // 'L', 'R' or 0 for the centre
};

ImageCommand parseImageCommand(std::string_view text);

// Everything `displayImage` and `clearCharacters` read and change.
struct SceneContext {
  SurfaceSet& surfaces;
  SceneRecord& record;
  script::VariableTable& vars;
  base::BitArray<2048>& cgSeen;  // global progress: the backgrounds of cgList shown
  const resources::ArchiveSet& archives;
  PictureBuffers& buffers;
  int skipLevel = 0;
  const std::vector<std::string>* cgList = nullptr;  // upper-cased background names with a seen flag
};

// Loads the named picture into its slot and records it. Returns whether a `gra` must now show the scene.
bool displayImage(SceneContext& context, const ImageCommand& command, bool isGra);

// Loads the background and the characters the record names, as S023 says which are present (S023 itself
// is kept), without showing anything: the surfaces of a restored game or of the end of fast skipping.
void reloadSceneFromRecord(SceneContext& context);

// `clrb`: removes characters as its argument says; returns the effect to show with.
int clearCharacters(SceneContext& context, std::string_view argument);

// The colour of an S name ("S00g" is red): each of the three characters after S gives blue, green, red.
void solidColour(std::string_view name, uint8_t& blue, uint8_t& green, uint8_t& red);

// V888's rewriting of a character name: drop a second character "s"/"S", then the second-to-last becomes "0".
std::string rewriteCharacterName(std::string_view name);

// Mirrors a character left to right, stretching it to 600 rows.
void mirrorCharacter(Surface& surface);

// Background, characters by S023/S024 at S020/S021, then the filter S011.
void composeScene(SurfaceSet& surfaces, const script::VariableTable& vars);
void applySceneFilter(Surface& scene, int filter, int darkLevel);

// `ptset`: the rectangle (x1, y1)–(x2, y2) of `parts` drawn onto `window` at (dx, dy), cyan left out.
void drawPartsRect(Surface& window, const Surface& parts, int x1, int y1, int x2, int y2, int dx, int dy);

}  // namespace tavrin::graphics
