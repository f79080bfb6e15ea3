#include "script/label_index.h"

#include <algorithm>
#include <span>

#include "base/encoding.h"

namespace tavrin::script {
namespace {

constexpr uint64_t kHashBase = 0x100000001B3ull;

// Folds a line the way the label comparison does: a–z upper-cased, the trail byte of a two-byte
// character kept. A ":" is never a trail byte, so the folding of any tail after a ":" is the matching
// part of the whole line's folding.
void foldLine(std::string_view line, std::vector<uint8_t>& out) {
  out.resize(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (text::isShiftJisLeadByte(c) && i + 1 < line.size()) {
      out[i] = c;
      ++i;
      out[i] = static_cast<unsigned char>(line[i]);
      continue;
    }
    out[i] = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
  }
}

// Hash of folded bytes taken from the end, so every tail of a line is hashed in one pass.
uint64_t step(uint64_t hash, uint8_t byte) { return hash * kHashBase + byte + 1; }

uint64_t hashOf(std::span<const uint8_t> folded) {
  uint64_t hash = 0;
  for (size_t j = folded.size(); j > 0; --j) hash = step(hash, folded[j - 1]);
  return hash;
}

}  // namespace

void LabelIndex::invalidate() {
  entries_.clear();
  built_ = false;
}

void LabelIndex::build(std::string_view script) {
  entries_.clear();
  size_t begin = 0;
  while (begin < script.size()) {
    size_t end = script.find('\0', begin);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(begin, end - begin);
    if (line.find(':') != std::string_view::npos) {
      foldLine(line, folded_);
      uint64_t hash = 0;
      for (size_t j = line.size(); j > 0; --j) {
        if (line[j - 1] == ':') entries_.push_back({hash, static_cast<int32_t>(begin + j - 1)});
        hash = step(hash, folded_[j - 1]);
      }
    }
    begin = end + 1;
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.hash != b.hash ? a.hash < b.hash : a.colon < b.colon; });
  built_ = true;
}

int32_t LabelIndex::findColon(std::string_view script, std::string_view name) const {
  foldLine(name, folded_);
  const uint64_t hash = hashOf(folded_);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                             [](const Entry& e, uint64_t h) { return e.hash < h; });
  // Equal hashes are confirmed against the text itself, in script order.
  for (; it != entries_.end() && it->hash == hash; ++it) {
    const size_t from = static_cast<size_t>(it->colon) + 1;
    size_t end = script.find('\0', from);
    if (end == std::string_view::npos) end = script.size();
    if (text::equalsFolded(script.substr(from, end - from), name)) return it->colon;
  }
  return -1;
}

}  // namespace tavrin::script
