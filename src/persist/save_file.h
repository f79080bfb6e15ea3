#pragma once
// The save file: a fixed-size snapshot of one game in fourteen blocks (95,538 bytes, little-endian, no
// header). `SaveFile` is its content field by field; the parser and the writer work on byte spans, and
// the load rules (what a file must satisfy before anything of the running game changes) live beside
// them so the engine and the inspector check alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace tavrin::persist {

inline constexpr size_t kSaveFileSize = 95538;

// Block offsets and sizes, in file order.
inline constexpr size_t kDescriptionOffset = 0, kDescriptionBytes = 128;
inline constexpr size_t kFFlagsOffset = 128, kFFlagsBytes = 128;
inline constexpr size_t kReservedAreaOffset = 256, kReservedAreaBytes = 1024;  // holds the decision record
inline constexpr size_t kVBankOffset = 1280, kVBankCells = 1000;
inline constexpr size_t kSBankOffset = 5280, kSBankCells = 200;
inline constexpr size_t kReadMarksOffset = 6080, kReadMarksBytes = 10240;
inline constexpr size_t kTFlagsOffset = 16320, kTFlagsBytes = 1250;
inline constexpr size_t kStateRecordOffset = 17570, kStateWords = 64;
inline constexpr size_t kBacklogOffset = 17826, kBacklogLines = 1000, kBacklogLineBytes = 70;
inline constexpr size_t kLineBufferOffset = 87826, kLineBufferBytes = 2048;
inline constexpr size_t kNamesRecordOffset = 89874, kNamesRecordBytes = 1024;
inline constexpr size_t kStringSlotsOffset = 90898, kSavedStringSlots = 20, kSavedStringBytes = 32;
inline constexpr size_t kPageCharsOffset = 91538, kPageAttrsOffset = 93538, kPageGridBytes = 2000;

inline constexpr size_t kMaxDescriptionBytes = 127;
inline constexpr int kMaxCallDepth = 9;
inline constexpr int32_t kMaxScriptBytes = 262144;  // the script buffer: positions lie within it
inline constexpr int kPageRows = 20, kPageColumns = 100;

// Bit n of a flag block lies in byte n >> 3 under 1 << (n & 7).
inline bool bitSet(std::span<const uint8_t> bits, size_t n) { return n / 8 < bits.size() && (bits[n / 8] >> (n % 8)) & 1; }
inline void setBit(std::span<uint8_t> bits, size_t n) {
  if (n / 8 < bits.size()) bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | 1u << (n % 8));
}
using PageBytes = std::array<std::array<uint8_t, kPageColumns>, kPageRows>;

// `SaveStateRecord`: 64 words. Flags are written 0/1 and read as ≠ 0; words 30, 31 and 33–63 are
// written 0 and ignored on a load (the parser keeps them so the inspector can show them).
struct SaveStateRecord {
  int32_t callDepth = 0;                     // word 0
  std::array<int32_t, 9> returnPos{};        // words 1–9
  bool windowVisible = false;                // 10
  int32_t waitTicks = 0;                     // 11
  int32_t charDelay = 0;                     // 12
  int32_t clickWaitKind = 0;                 // 13
  int32_t screenMode = 0;                    // 14
  bool loadOnly = false;                     // 15: the last picture command only loaded
  bool word16 = false;                       // 16: travels with the file, read by nothing
  int32_t cursorCol = 0;                     // 17
  int32_t cursorRow = 0;                     // 18
  int32_t largeText = 0;                     // 19
  int32_t textColour = 0;                    // 20
  int32_t logCount = 0;                      // 21
  int32_t logPos = 0;                        // 22
  bool interpreterRunning = false;           // 23
  bool needLine = false;                     // 24
  int32_t lineStart = 0;                     // 25
  int32_t readPos = 0;                       // 26: where the game goes on
  int32_t scriptSize = 0;                    // 27: ignored on a load
  int32_t linePos = 0;                       // 28
  int32_t novelMode = 0;                     // 29: S150
  bool pageEmpty = false;                    // 32
  std::array<int32_t, kStateWords> reserved{};  // only words 30, 31, 33–63 are used
};

// The reserved words of the state record, in order.
bool isReservedStateWord(size_t word);

// `SaveNamesRecord`: 1024 bytes of NUL-terminated names in fixed fields.
struct SaveNamesRecord {
  std::array<std::string, 9> callStack;  // frame k−1 for depth k
  std::string currentScript;
  std::string loadedScript;  // the load reloads this script
  std::string background;
  std::string charName;
  std::string clearedName;   // only ever emptied
  std::string rightChar;
  std::string recordStartScript;
  std::string loopingSound;
  std::string messageVoice;
  std::string speaker;
};

// One name field: where it lies in the record, its size and its path in problems and dumps.
struct NameField {
  const char* path;
  size_t offset;
  size_t bytes;
  std::string SaveNamesRecord::*member;  // nullptr for the call-stack frames
};
// The eleven single fields (the nine call-stack frames lie at 30 × k before them).
std::span<const NameField> nameFields();
inline constexpr size_t kFrameNameBytes = 30;

struct SaveFile {
  std::string description;  // Shift-JIS, at most 127 bytes
  std::array<uint8_t, kFFlagsBytes> f{};
  std::array<uint8_t, kReservedAreaBytes> decisions{};
  std::array<int32_t, kVBankCells> v{};
  std::array<int32_t, kSBankCells> s{};
  std::array<uint8_t, kReadMarksBytes> readMarks{};
  std::array<uint8_t, kTFlagsBytes> t{};
  SaveStateRecord state;
  std::vector<char> backlog = std::vector<char>(kBacklogLines * kBacklogLineBytes, 0);
  std::array<char, kLineBufferBytes> lineBuffer{};
  SaveNamesRecord names;
  std::array<std::string, kSavedStringSlots> strings;  // Shift-JIS, at most 31 bytes each
  PageBytes pageChars{};
  PageBytes pageAttrs{};
};

// The fourteen blocks; texts longer than their field are cut so that the NUL always fits.
std::vector<uint8_t> writeSaveFile(const SaveFile& file);

struct SaveParse {
  SaveFile file;
  // "PATH: what is wrong", e.g. "state.callDepth: 12 is outside 0–9" or "size: 1000, not 95538".
  std::vector<std::string> problems;
};

// Reads whatever the bytes hold (missing bytes read as 0) and lists every broken load rule that the
// file alone decides: the exact size, the word ranges, and a NUL inside every text field.
SaveParse parseSaveFile(std::span<const uint8_t> bytes);

// The size of a script of the game, or nullopt when the game has no script of that name.
using ScriptSizeLookup = std::function<std::optional<int32_t>(std::string_view name)>;

// The rules that need the game: the loaded script exists and `lineStart` and `readPos` lie within its
// real size; with `callStackToo` also every call-stack frame in use names an existing script.
void checkSaveAgainstGame(const SaveFile& file, const ScriptSizeLookup& scriptSize, bool callStackToo,
                          std::vector<std::string>& problems);

// Everything a load checks: parseSaveFile, then checkSaveAgainstGame for the loaded script.
SaveParse checkSaveForLoad(std::span<const uint8_t> bytes, const ScriptSizeLookup& scriptSize);

// A problem as the reason of a refused load: "PATH: TEXT" becomes "PATH TEXT" ("size 1000, not 95538").
std::string problemAsReason(std::string_view problem);

}  // namespace tavrin::persist
