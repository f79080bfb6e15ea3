// Parses arbitrary bytes as a save file, a global file and a recollection file. Whatever a parser takes
// from the bytes, writing it and parsing the result again must give the same file.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "persist/global_data.h"
#include "persist/save_file.h"

namespace {

using namespace tavrin;

void checkSave(std::span<const uint8_t> bytes) {
  const persist::SaveParse first = persist::parseSaveFile(bytes);
  const std::vector<uint8_t> written = persist::writeSaveFile(first.file);
  if (written.size() != persist::kSaveFileSize) std::abort();
  const persist::SaveParse second = persist::parseSaveFile(written);
  if (persist::writeSaveFile(second.file) != written) std::abort();
  const persist::ScriptSizeLookup game = [](std::string_view name) -> std::optional<int32_t> {
    if (name.empty()) return std::nullopt;
    return static_cast<int32_t>(name.size() * 100);
  };
  persist::checkSaveForLoad(bytes, game);
}

void checkGlobal(std::span<const uint8_t> bytes) {
  persist::GlobalState global;
  persist::mergeGlobalFile(bytes, global);
  const std::vector<uint8_t> written = persist::writeGlobalFile(global);
  for (size_t i = 0; i < written.size() && i < bytes.size(); ++i) {
    if (written[i] != bytes[i]) std::abort();  // merged into empty sets: the file itself
  }
}

void checkRecollection(std::span<const uint8_t> bytes) {
  const persist::RecollectionParse first = persist::parseRecollectionFile(bytes);
  const std::vector<uint8_t> written = persist::writeRecollectionFile(first.records);
  const persist::RecollectionParse second = persist::parseRecollectionFile(written);
  if (second.records.records != first.records.records) std::abort();
  if (persist::writeRecollectionFile(second.records) != written) std::abort();
}

// Short inputs reach the fields far into a save as a patch: four bytes of offset, then the bytes to put
// there over a file of the right size.
std::vector<uint8_t> patchedSave(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> file(persist::kSaveFileSize, 0);
  if (bytes.size() < 4) return file;
  const size_t offset = (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<size_t>(bytes[3]) << 24) % file.size();
  for (size_t i = 4; i < bytes.size() && offset + i - 4 < file.size(); ++i) file[offset + i - 4] = bytes[i];
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  checkSave(bytes);
  checkSave(patchedSave(bytes));
  checkGlobal(bytes);
  checkRecollection(bytes);
  return 0;
}
