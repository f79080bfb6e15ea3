#pragma once
// Converts scenario scripts between the UTF-8 text that writers edit and the stored form the engine
// reads: Shift-JIS lines, each ended by NUL, every byte negated.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::authoring {

struct EncodedScript {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success; otherwise names the line ("line 12: ...")
  bool ok() const { return error.empty(); }
};

// Lines end with LF or CR LF; a final line break does not add an empty line.
EncodedScript encodeScript(std::string_view utf8);

struct DecodedScript {
  std::string text;             // UTF-8, one LF after every line
  std::vector<int> lossyLines;  // 1-based lines holding bytes that are not Shift-JIS (shown as U+FFFD)
};

DecodedScript decodeScript(std::span<const uint8_t> stored);

}  // namespace tavrin::authoring
