#pragma once
// The data script "view" that defines the viewer's pages (gallery, scene replay list, music room, music
// player) and the CG list. Every line is trimmed; empty lines and "{" are skipped; "}" ends the current
// block; any other line is a key and a value split at the first ':', the value being comma-separated
// fields. A page is a section headed by ":VIEW_n": a header block, then one block per set.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::text {

inline constexpr std::string_view kViewScript = "view";
inline constexpr std::string_view kViewButtonsPage = "VIEW_0";  // the page buttons, read by every page
inline constexpr std::string_view kGalleryPage = "VIEW_1";      // its sets name the CG list
inline constexpr int kViewItems = 30;
inline constexpr int kViewSetButtons = 10;
inline constexpr int kViewPageButtons = 5;
inline constexpr int kMaxSetEntries = 31;  // the set's pictures and its 30 items
inline constexpr int kMaxItemCgs = 50;
inline constexpr size_t kMaxCgListNames = 2000;
// "SET" beyond this reads no further sets: ten set buttons, and next and previous page through them.
inline constexpr int kMaxViewSets = 64;

enum ViewPageType : int { kViewGallery = 0, kViewSceneReplay = 1, kViewMusicRoom = 2, kViewMusicPlayer = 3 };

struct ViewEntry {
  std::string_view key;
  std::string_view value;
};

// Reads the script block by block from the top.
class ViewScriptReader {
 public:
  explicit ViewScriptReader(std::string_view data);
  // Moves past the line ":" + name (the name trimmed); false, with the reader at the end, when none.
  bool seekPage(std::string_view name);
  // The entries up to the next "}" (consumed) or the end; at most `maxEntries` are kept, the rest of the
  // block is passed over so that the next block starts where it should.
  std::vector<ViewEntry> readBlock(size_t maxEntries = SIZE_MAX);

 private:
  std::vector<std::string_view> lines_;
  size_t next_ = 0;
};

// The value's comma-separated fields, each trimmed.
std::vector<std::string_view> viewFields(std::string_view value);
// The decimal of field `index` (0 when missing).
int32_t viewNumber(const std::vector<std::string_view>& fields, size_t index);
// The item number a key names: 1–30, or 0 for any other key.
int viewItemNumber(std::string_view key);
// A gallery item's CG names: its fields up to the first empty one, at most 50.
std::vector<std::string_view> itemCgNames(std::string_view value);

// The CG list: the item names of every set of the gallery page, in order, upper case, at most 2000.
std::vector<std::string> buildCgList(std::string_view data);

// The position of `name` (any case) in the CG list, or -1.
int cgListIndex(const std::vector<std::string>& cgList, std::string_view name);

}  // namespace tavrin::text
