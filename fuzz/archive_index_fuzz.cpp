// Feeds arbitrary bytes to the archive table parser in both layouts, as the whole file and as a head
// shorter than the file, then looks a name up in whatever index results.
#include <cstddef>
#include <cstdint>
#include <span>

#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (auto layout : {tavrin::resources::Layout::S, tavrin::resources::Layout::G}) {
    for (uint64_t fileSize : {uint64_t{size}, uint64_t{size} * 2 + 64}) {
      const auto archive = tavrin::resources::parseArchiveIndex(bytes, fileSize, layout);
      tavrin::resources::findEntry(archive, "main");
      if (archive.entryCount > 0) tavrin::resources::entryAt(archive, archive.entryCount - 1);
    }
  }
  return 0;
}
