#pragma once
// The jump targets of a script, indexed once so that a jump costs a lookup instead of a scan.
// A target is every ":" of the script with the rest of its line; the first one whose rest equals the
// name (blind to the case of a–z, Shift-JIS trail bytes exact) wins, as a scan from the start would.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin::script {

class LabelIndex {
 public:
  bool built() const { return built_; }
  // Forgets the index; the next lookup needs a build over the new text.
  void invalidate();
  void build(std::string_view script);
  // Offset of the first ":" whose rest of line equals `name`, or −1. `script` is the text it was built from.
  int32_t findColon(std::string_view script, std::string_view name) const;

 private:
  struct Entry {
    uint64_t hash;
    int32_t colon;
  };
  std::vector<Entry> entries_;  // sorted by hash, then by position
  mutable std::vector<uint8_t> folded_;  // scratch: one line or name folded
  bool built_ = false;
};

}  // namespace tavrin::script
