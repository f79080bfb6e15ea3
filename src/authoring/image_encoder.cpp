#include "authoring/image_encoder.h"

#include <algorithm>
#include <cstring>

#include "graphics/packed_image.h"

namespace tavrin::authoring {
namespace {

constexpr size_t kWindow = 16384;    // the farthest a match can reach back
constexpr size_t kMaxMatch = 4096;   // the longest match token
constexpr int kHashBits = 16;
constexpr int kChainDepth = 48;      // candidates tried per position beyond the picture-shaped ones
constexpr size_t kMinLiteralRun = 10;  // from here a literal-run token is smaller than single literals
constexpr size_t kMaxLiteralRun = 40;

// One match token: the bytes it covers, its distance and the bytes it takes in the stream.
struct Token {
  size_t length = 0;
  size_t distance = 0;
  int cost = 0;
  long gain() const { return static_cast<long>(length) - cost; }
};

bool better(const Token& a, const Token& b) {
  return a.gain() > b.gain() || (a.gain() == b.gain() && a.length > b.length);
}

// The long token's counts are 3..255 and exactly 256, 1024 or 4096.
size_t longCount(size_t len) { return len >= 4096 ? 4096 : len >= 1024 ? 1024 : len >= 256 ? 256 : len; }

// The cheapest-per-byte token for a match of `len` bytes at `dist`, or an empty token.
Token tokenFor(size_t len, size_t dist) {
  Token best;
  const auto consider = [&](size_t covered, int cost) {
    const Token t{covered, dist, cost};
    if (better(t, best)) best = t;
  };
  if (dist <= 32 && len >= 2) consider(std::min<size_t>(len, 4), 1);
  if (dist <= 1024 && len >= 3) consider(std::min<size_t>(len, 18), 2);
  if (dist <= kWindow && len >= 3) consider(longCount(len), 3);
  return best;
}

size_t matchLength(const uint8_t* a, const uint8_t* b, size_t max) {
  size_t n = 0;
  for (; n + 8 <= max; n += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
  }
  while (n < max && a[n] == b[n]) ++n;
  return n;
}

// Hash chains over three-byte prefixes, plus the distances a picture repeats at: the previous pixel and
// the row above (and its neighbours).
class MatchFinder {
 public:
  MatchFinder(std::span<const uint8_t> data, size_t stride)
      : data_(data), head_(size_t{1} << kHashBits, 0), prev_(kWindow, 0) {
    pictureDistances_.push_back(3);
    if (stride > 3 && stride + 3 <= kWindow) pictureDistances_.insert(pictureDistances_.end(), {stride, stride - 3, stride + 3});
  }

  // Adds every position before `pos` to the chains.
  void insertUpTo(size_t pos) {
    for (; inserted_ < pos && inserted_ + 3 <= data_.size(); ++inserted_) {
      const uint32_t h = hashAt(inserted_);
      prev_[inserted_ % kWindow] = head_[h];
      head_[h] = static_cast<uint32_t>(inserted_ + 1);
    }
    inserted_ = std::max(inserted_, pos);
  }

  Token best(size_t pos) const {
    const size_t max = std::min(kMaxMatch, data_.size() - pos);
    Token best;
    const auto tryDistance = [&](size_t d) {
      if (d == 0 || d > pos || d > kWindow) return;
      const Token t = tokenFor(matchLength(&data_[pos - d], &data_[pos], max), d);
      if (better(t, best)) best = t;
    };
    if (max < 2) return best;
    for (size_t d : pictureDistances_) tryDistance(d);
    if (max >= 3) {
      uint32_t candidate = head_[hashAt(pos)];
      for (int depth = 0; candidate != 0 && depth < kChainDepth && best.length < max; ++depth) {
        const size_t c = candidate - 1;
        if (pos - c > kWindow) break;
        tryDistance(pos - c);
        candidate = prev_[c % kWindow];
      }
    }
    if (best.length < 3) {
      for (size_t d = 1; d <= 32; ++d) tryDistance(d);  // two-byte matches only pay when near
    }
    return best;
  }

 private:
  uint32_t hashAt(size_t pos) const {
    const uint32_t v = data_[pos] << 16 | data_[pos + 1] << 8 | data_[pos + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const uint8_t> data_;
  std::vector<uint32_t> head_;  // position + 1 of the latest occurrence of each hash; 0 for none
  std::vector<uint32_t> prev_;  // per position (mod the window): the previous one with the same hash
  std::vector<size_t> pictureDistances_;
  size_t inserted_ = 0;
};

// Appends tokens with their control bits: one control byte ahead of every eight tokens, most significant
// bit first.
class TokenWriter {
 public:
  explicit TokenWriter(std::vector<uint8_t>& out) : out_(out) {}

  void literals(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const size_t n = std::min(bytes.size(), kMaxLiteralRun);
      if (n >= kMinLiteralRun) {
        controlBit(true);
        out_.push_back(static_cast<uint8_t>((n - 9) << 2 | 3));
        out_.insert(out_.end(), bytes.begin(), bytes.begin() + static_cast<long>(n));
        bytes = bytes.subspan(n);
      } else {
        controlBit(false);
        out_.push_back(bytes[0]);
        bytes = bytes.subspan(1);
      }
    }
  }

  void match(const Token& t) {
    controlBit(true);
    const size_t d = t.distance - 1;
    if (t.cost == 1) {
      out_.push_back(static_cast<uint8_t>(d << 2 | (t.length - 2)));
    } else if (t.cost == 2) {
      out_.insert(out_.end(), {static_cast<uint8_t>(0x80 | d >> 4), static_cast<uint8_t>((d & 0xF) << 4 | (t.length - 3))});
    } else {
      const size_t c = t.length == 4096 ? 0xFF : t.length == 1024 ? 0xFE : t.length == 256 ? 0xFD : t.length - 3;
      out_.insert(out_.end(), {static_cast<uint8_t>(0xC0 | d >> 8), static_cast<uint8_t>(d), static_cast<uint8_t>(c)});
    }
  }

 private:
  void controlBit(bool set) {
    if (bits_ == 8) {
      control_ = out_.size();
      out_.push_back(0);
      bits_ = 0;
    }
    if (set) out_[control_] |= static_cast<uint8_t>(0x80 >> bits_);
    ++bits_;
  }

  std::vector<uint8_t>& out_;
  size_t control_ = 0;
  int bits_ = 8;
};

// The longest run at `pos` of one unit of 1..4 bytes repeated, as the bytes it would save.
struct Run {
  size_t unit = 0;
  size_t count = 0;
  long saving() const { return static_cast<long>(unit * count) - static_cast<long>(2 + unit); }
};

Run longestRun(std::span<const uint8_t> data, size_t pos) {
  Run best;
  for (size_t unit = 1; unit <= 4 && pos + unit <= data.size(); ++unit) {
    Run r{unit, 1};
    while (r.count < 8192 && pos + (r.count + 1) * unit <= data.size() &&
           std::memcmp(&data[pos + r.count * unit], &data[pos], unit) == 0) {
      ++r.count;
    }
    if (r.saving() > best.saving()) best = r;
  }
  return best;
}

void appendRunLiterals(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); i += 128) {
    const size_t n = std::min<size_t>(128, bytes.size() - i);
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + n));
  }
}

std::vector<bool> choices(StageChoice choice) {
  if (choice == StageChoice::Auto) return {false, true};
  return {choice == StageChoice::On};
}

// `stride` is the picture's row length in bytes, or 0 when the data is not rows of pixels.
std::vector<uint8_t> compressLzRows(std::span<const uint8_t> data, size_t stride) {
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  TokenWriter writer(out);
  MatchFinder finder(data, stride);
  size_t pos = 0, literalStart = 0;
  while (pos < data.size()) {
    finder.insertUpTo(pos);
    const Token t = finder.best(pos);
    bool take = t.gain() > 0;
    if (take && t.length < 32 && pos + 1 < data.size()) {
      finder.insertUpTo(pos + 1);  // one step of lazy matching: a much better match may start next
      take = finder.best(pos + 1).gain() <= t.gain() + 1;
    }
    if (!take) {
      ++pos;
      continue;
    }
    writer.literals(data.subspan(literalStart, pos - literalStart));
    writer.match(t);
    pos += t.length;
    literalStart = pos;
  }
  writer.literals(data.subspan(literalStart));
  return out;
}

}  // namespace

std::vector<uint8_t> compressLz(std::span<const uint8_t> data) { return compressLzRows(data, 0); }

std::vector<uint8_t> encodeRunLength(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() + data.size() / 128 + 1);
  size_t pos = 0, literalStart = 0;
  while (pos < data.size()) {
    const Run run = longestRun(data, pos);
    if (run.saving() < 2) {  // a run also splits a literal stretch, which costs a count byte
      ++pos;
      continue;
    }
    appendRunLiterals(out, data.subspan(literalStart, pos - literalStart));
    const size_t n = run.count - 1;
    out.push_back(static_cast<uint8_t>(0x80 | (run.unit - 1) << 5 | n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + run.unit));
    pos += run.unit * run.count;
    literalStart = pos;
  }
  appendRunLiterals(out, data.subspan(literalStart));
  return out;
}

std::vector<uint8_t> deltaEncode(std::span<const uint8_t> data) {
  std::vector<uint8_t> out(data.begin(), data.end());
  for (size_t i = 3; i < data.size(); ++i) out[i] = static_cast<uint8_t>(data[i] - data[i - 3]);
  return out;
}

std::optional<std::vector<uint8_t>> encodePackedImage(const graphics::Surface& picture,
                                                      const PackedImageOptions& options) {
  if (picture.width > 0xFFFF || picture.height > 0xFFFF ||
      uint64_t(picture.width) * uint64_t(picture.height) > graphics::kMaxPicturePixels) {
    return std::nullopt;
  }
  const std::span<const uint8_t> pixels(picture.pixels.data(), graphics::Surface::byteSize(picture.width, picture.height));
  graphics::PackedImageHeader header;
  header.identifier = {'P', 'I'};
  header.width = static_cast<uint16_t>(picture.width);
  header.height = static_cast<uint16_t>(picture.height);
  std::vector<uint8_t> best;
  bool haveBest = false;
  for (bool delta : choices(options.delta)) {
    const std::vector<uint8_t> base = delta ? deltaEncode(pixels) : std::vector<uint8_t>(pixels.begin(), pixels.end());
    for (bool runs : choices(options.runLength)) {
      const std::vector<uint8_t> stage = runs ? encodeRunLength(base) : std::vector<uint8_t>();
      const std::vector<uint8_t> lz = compressLzRows(runs ? stage : base, runs ? 0 : static_cast<size_t>(picture.stride()));
      if (haveBest && lz.size() >= best.size() - graphics::kPackedImageHeaderSize) continue;
      header.flags = static_cast<uint8_t>((runs ? graphics::kPackedRunLengthFlag : 0) | (delta ? graphics::kPackedDeltaFlag : 0));
      header.stageLength = runs ? static_cast<uint32_t>(stage.size()) : 0;
      header.compressedLength = static_cast<uint32_t>(lz.size());
      const auto head = graphics::packedImageHeaderBytes(header);
      best.assign(head.begin(), head.end());
      best.insert(best.end(), lz.begin(), lz.end());
      haveBest = true;
    }
  }
  return best;
}

}  // namespace tavrin::authoring
