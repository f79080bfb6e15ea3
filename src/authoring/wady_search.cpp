#include "authoring/wady_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/wady.h"

namespace tavrin::authoring {
namespace {

using audio::kBlockStepTable;
using audio::kRampLengthTable;
using audio::kStreamStepTable;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Positions searched before the best path is committed and the search restarts from its end: bounds the
// memory of the back-pointers at a negligible loss (a path is only cut where the beam has long agreed).
constexpr size_t kSegment = 8192;
constexpr int kResetTail = 300;  // the block decoder zeroes its sample before code N - 300
constexpr size_t kRampStartNodes = 2;

struct Node {
  double cost = 0;   // squared error plus the byte penalty
  double error = 0;  // squared error alone
  int32_t from = -1;  // predecessor in the segment's store; -1 for the segment's start
  int16_t cur = 0;    // the decoder's sample (or predictor) after this node's code
  uint8_t b0 = 0, b1 = 0;
  uint8_t bytes = 0;  // of the code: 1, or 2 for a block ramp
};

// The best `width` nodes per position, at most one per decoder state: two paths that reach the same
// state at the same position have the same future, so only the cheaper one matters.
class Beams {
 public:
  explicit Beams(int width) : width_(static_cast<size_t>(std::clamp(width, 1, 255))) {}

  void reset(size_t positions) {
    nodes_.resize(positions * width_);
    states_.resize(positions * width_);
    counts_.assign(positions, 0);
    worst_.assign(positions, 0);
    bounds_.assign(positions, kInfinity);
  }
  size_t count(size_t pos) const { return counts_[pos]; }
  int32_t index(size_t pos, size_t slot) const { return static_cast<int32_t>(pos * width_ + slot); }
  const Node& node(int32_t index) const { return nodes_[static_cast<size_t>(index)]; }

  // What a candidate for `pos` must cost less than to get in: the worst kept cost once the beam is full.
  double bound(size_t pos) const { return bounds_[pos]; }

  // Callers offer only candidates cheaper than bound(pos).
  void insert(size_t pos, const Node& candidate) {
    Node* first = &nodes_[pos * width_];
    int16_t* states = &states_[pos * width_];
    const size_t n = counts_[pos];
    for (size_t i = 0; i < n; ++i) {
      if (states[i] != candidate.cur) continue;
      if (candidate.cost >= first[i].cost) return;
      first[i] = candidate;
      if (n == width_ && i == worst_[pos]) refreshWorst(pos);
      return;
    }
    const size_t slot = n < width_ ? counts_[pos]++ : worst_[pos];
    first[slot] = candidate;
    states[slot] = candidate.cur;
    if (counts_[pos] == width_) refreshWorst(pos);
  }

  int32_t best(size_t pos) const {
    const Node* first = &nodes_[pos * width_];
    return index(pos, static_cast<size_t>(std::min_element(first, first + counts_[pos], byCost) - first));
  }

 private:
  static bool byCost(const Node& a, const Node& b) { return a.cost < b.cost; }

  void refreshWorst(size_t pos) {
    const Node* first = &nodes_[pos * width_];
    worst_[pos] = static_cast<uint8_t>(std::max_element(first, first + width_, byCost) - first);
    bounds_[pos] = first[worst_[pos]].cost;
  }

  size_t width_;
  std::vector<Node> nodes_;
  std::vector<int16_t> states_;  // the nodes' `cur`, packed for the duplicate search
  std::vector<uint8_t> counts_, worst_;
  std::vector<double> bounds_;
};

struct StepCode {
  int32_t delta;
  uint8_t code;
};

// Step codes of a table sorted by delta, a zero step once; `codeOf` maps a table index to its code byte.
template <size_t N>
std::vector<StepCode> sortedSteps(const std::array<int16_t, N>& table, int32_t scale, uint8_t (*codeOf)(size_t)) {
  std::vector<StepCode> steps;
  for (size_t i = 0; i < N; ++i) {
    const int32_t delta = table[i] * scale;
    const bool repeated = std::any_of(steps.begin(), steps.end(), [&](const StepCode& s) { return s.delta == delta; });
    if (!repeated) steps.push_back({delta, codeOf(i)});
  }
  std::sort(steps.begin(), steps.end(), [](const StepCode& a, const StepCode& b) { return a.delta < b.delta; });
  return steps;
}

int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Calls visit(step) for the steps nearest to `wanted`, and nearest to each of its 16-bit aliases
// (wanted ± k·65536) that a step can reach: the decoder wraps around, so those land on the same sample.
template <class Visit>
void forNearSteps(const std::vector<StepCode>& steps, int32_t wanted, int neighbours, Visit&& visit) {
  const int32_t reach = steps.back().delta;
  for (int k = -4; k <= 4; ++k) {
    const int32_t target = wanted + k * 65536;
    if (k != 0 && std::abs(target) > reach) continue;
    const auto it = std::lower_bound(steps.begin(), steps.end(), target,
                                     [](const StepCode& s, int32_t t) { return s.delta < t; });
    const auto hi = static_cast<ptrdiff_t>(it - steps.begin());
    const ptrdiff_t from = std::max<ptrdiff_t>(0, hi - neighbours);
    const ptrdiff_t to = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(steps.size()), hi + neighbours);
    for (ptrdiff_t i = from; i < to; ++i) visit(steps[static_cast<size_t>(i)]);
  }
}

// The absolute levels (multiples of `unit`, indices lo..hi) on either side of x.
template <class Visit>
void forNearLevels(int32_t x, int32_t unit, int32_t lo, int32_t hi, Visit&& visit) {
  const int32_t below = std::clamp(static_cast<int32_t>(std::floor(static_cast<double>(x) / unit)), lo, hi);
  visit(below);
  if (below < hi) visit(below + 1);
}

double squared(int32_t e) { return static_cast<double>(e) * e; }

// Follows the back-pointers from `last` to the segment's start and appends the path's codes in order.
void appendPath(const Beams& beams, int32_t last, ChannelCodes& out) {
  std::vector<int32_t> path;
  for (int32_t i = last; beams.node(i).from >= 0; i = beams.node(i).from) path.push_back(i);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const Node& node = beams.node(*it);
    out.codes.push_back(node.b0);
    if (node.bytes == 2) out.codes.push_back(node.b1);
    ++out.codeCount;
  }
}

class BlockSearch {
 public:
  BlockSearch(std::span<const int16_t> x, const SearchTuning& tuning, double bytePenalty)
      : x_(x), tuning_(tuning), lambda_(bytePenalty), beams_(tuning.beamWidth) {}

  ChannelCodes run() {
    ChannelCodes out;
    if (x_.empty()) return out;
    const size_t length = x_.size();
    const size_t tail = length - 1 >= kResetTail ? length - kResetTail : length;
    int16_t cur = x_[0];
    for (size_t a = 1; a < length;) {
      if (a == tail) cur = 0;
      size_t b = std::min(a + kSegment, length);
      if (a < tail && tail < b) b = tail;
      cur = searchSegment(a, b, cur, b <= tail, out);
      a = b;
    }
    return out;
  }

 private:
  // Searches positions a..b (the code at position p decodes x[p]) from one node holding `cur`, commits the
  // best path and returns the decoder's sample at its end.
  int16_t searchSegment(size_t a, size_t b, int16_t cur, bool ramps, ChannelCodes& out) {
    beams_.reset(b - a + 1);
    beams_.insert(0, Node{0, 0, -1, cur, 0, 0});
    prefixSums(a, b);
    double previousBest = 0;
    ema_ = 0;
    for (size_t i = 0; i < b - a; ++i) {
      const double best = beams_.node(beams_.best(i)).cost;
      ema_ = 0.9 * ema_ + 0.1 * std::max(0.0, best - previousBest - lambda_);
      previousBest = best;
      if (ramps) prepareRampWindows(a, b, i);
      const double rampLimit = ramps ? rampCostLimit(i) : -kInfinity;
      for (size_t slot = 0; slot < beams_.count(i); ++slot) {
        const int32_t index = beams_.index(i, slot);
        expandOneByte(a, i, index);
        if (beams_.node(index).cost <= rampLimit) expandRamps(a, i, index);
      }
    }
    const int32_t last = beams_.best(b - a);
    appendPath(beams_, last, out);
    out.squaredError += beams_.node(last).error;
    return beams_.node(last).cur;
  }

  // Ramps start only from the cheapest nodes of a position: trying them from every node measured no
  // better and cost twice the time.
  double rampCostLimit(size_t i) const {
    std::array<double, kRampStartNodes> cheapest;
    cheapest.fill(kInfinity);
    for (size_t slot = 0; slot < beams_.count(i); ++slot) {
      double cost = beams_.node(beams_.index(i, slot)).cost;
      for (double& kept : cheapest) {
        if (cost < kept) std::swap(cost, kept);
      }
    }
    const auto last = std::min(beams_.count(i), kRampStartNodes);
    return last ? cheapest[last - 1] : -kInfinity;
  }

  void prefixSums(size_t a, size_t b) {
    const size_t n = b - a;
    s1_.assign(n + 1, 0);
    s2_.assign(n + 1, 0);
    sj_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      const double v = x_[a + i];
      s1_[i + 1] = s1_[i] + v;
      s2_[i + 1] = s2_[i] + v * v;
      sj_[i + 1] = sj_[i] + static_cast<double>(i) * v;
    }
  }

  void offer(size_t pos, const Node& from, int32_t fromIndex, int16_t cur, double error, int bytes, uint8_t b0,
             uint8_t b1) {
    const double cost = from.cost + error + lambda_ * bytes;
    if (cost >= beams_.bound(pos)) return;
    beams_.insert(pos, Node{cost, from.error + error, fromIndex, cur, b0, b1, static_cast<uint8_t>(bytes)});
  }

  void expandOneByte(size_t a, size_t i, int32_t index) {
    const Node from = beams_.node(index);
    const int32_t x = x_[a + i];
    forNearSteps(blockSteps(), x - from.cur, tuning_.neighbours, [&](const StepCode& s) {
      const int16_t y = wrap16(from.cur + s.delta);
      offer(i + 1, from, index, y, squared(x - y), 1, s.code, 0);
    });
    forNearLevels(x, 1024, -32, 31, [&](int32_t level) {
      const auto code = static_cast<uint8_t>(((64 + (level & 0x3F)) << 1) | 1);
      const auto y = static_cast<int16_t>(level * 1024);
      offer(i + 1, from, index, y, squared(x - y), 1, code, 0);
    });
  }

  // The sums of a ramp's window, and whether any straight line at all fits it within the allowance:
  // the least-squares residual with a free start bounds every ramp's error from below, so a window
  // that fails it is skipped for all nodes of the position.
  struct RampWindow {
    double sx = 0, sxx = 0, skx = 0, allowance = 0;
    bool viable = false;
  };

  void prepareRampWindows(size_t a, size_t b, size_t i) {
    for (size_t r = 0; r < kRampLengthTable.size(); ++r) {
      RampWindow& w = windows_[r];
      const size_t n = kRampLengthTable[r];
      w.viable = a + i + n <= b;
      if (!w.viable) continue;
      const double dn = static_cast<double>(n), sk = dn * (dn + 1) / 2, skk = dn * (dn + 1) * (2 * dn + 1) / 6;
      w.sx = s1_[i + n] - s1_[i];
      w.sxx = s2_[i + n] - s2_[i];
      w.skx = (sj_[i + n] - sj_[i]) - (static_cast<double>(i) - 1) * w.sx;
      w.allowance = (dn - 2) * lambda_ + dn * (4 * ema_ + 16);
      const double cov = w.skx - sk * w.sx / dn;
      const double residual = w.sxx - w.sx * w.sx / dn - cov * cov / (skk - sk * sk / dn);
      w.viable = residual <= w.allowance;
    }
  }

  // Ramps are judged first by a least-squares estimate from the window sums (a line from the node's
  // sample, ignoring truncation), and only the promising ones are simulated exactly.
  void expandRamps(size_t a, size_t i, int32_t index) {
    const Node from = beams_.node(index);
    for (size_t r = 0; r < kRampLengthTable.size(); ++r) {
      const RampWindow& w = windows_[r];
      if (!w.viable) continue;
      const double c = from.cur, dn = kRampLengthTable[r];
      const double A = w.sxx - 2 * c * w.sx + dn * c * c;
      const double B = w.skx - c * dn * (dn + 1) / 2;
      const double C = dn * (dn + 1) * (2 * dn + 1) / 6;
      const double ideal = c + dn * B / C;
      const auto low = static_cast<int32_t>(std::floor(ideal / 16)) * 16;
      for (int32_t t : {low, low + 16}) {
        t = std::clamp(t, -32768, 32752);
        const double d = (t - c) / dn;
        if (A - 2 * d * B + d * d * C > w.allowance) continue;
        tryRamp(a, i, index, from, r, static_cast<int16_t>(t), 2 * w.allowance + 4 * dn);
      }
    }
  }

  // Simulates the ramp as the decoder draws it; gives up once its error passes what could still win.
  void tryRamp(size_t a, size_t i, int32_t index, const Node& from, size_t r, int16_t target, double cap) {
    const int n = kRampLengthTable[r];
    const double limit = std::min(beams_.bound(i + n) - from.cost - 2 * lambda_, cap);
    const float step = audio::blockRampStep(from.cur, target, n);
    float y = from.cur;
    double error = 0;
    for (int k = 0; k < n && error < limit; ++k) {
      y += step;
      error += squared(x_[a + i + k] - static_cast<int32_t>(y));
    }
    if (error >= limit) return;
    const auto word = static_cast<uint16_t>((static_cast<uint16_t>(target) & 0xFFF0) | (r << 1));
    offer(i + n, from, index, target, error, 2, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8));
  }

  static const std::vector<StepCode>& blockSteps() {
    static const std::vector<StepCode> steps =
        sortedSteps(kBlockStepTable, 1, [](size_t v) { return static_cast<uint8_t>(v << 1 | 1); });
    return steps;
  }

  std::span<const int16_t> x_;
  SearchTuning tuning_;
  double lambda_;
  Beams beams_;
  double ema_ = 0;  // the best path's recent squared error per sample: how much error a ramp may cost
  std::vector<double> s1_, s2_, sj_;  // prefix sums of x, x² and i·x over the segment
  std::array<RampWindow, 8> windows_;
};

// Offers the stream codes nearest to `sample` from node `index` of position i to position i + 1.
void expandStreamNode(Beams& beams, const std::vector<StepCode>& steps, int neighbours, int32_t sample, size_t i,
                      int32_t index) {
  const Node from = beams.node(index);
  auto offer = [&](int16_t y, uint8_t code) {
    const double cost = from.cost + squared(sample - y);
    if (cost < beams.bound(i + 1)) beams.insert(i + 1, Node{cost, cost, index, y, code, 0, 1});
  };
  forNearSteps(steps, sample - from.cur, neighbours,
               [&](const StepCode& s) { offer(wrap16(from.cur + s.delta), s.code); });
  forNearLevels(sample, 512, -64, 63, [&](int32_t level) {
    offer(static_cast<int16_t>(level * 512), static_cast<uint8_t>(0x80 | (level & 0x7F)));
  });
}

}  // namespace

ChannelCodes searchBlockChannel(std::span<const int16_t> x, const SearchTuning& tuning, double bytePenalty) {
  return BlockSearch(x, tuning, bytePenalty).run();
}

ChannelCodes searchStreamChannel(std::span<const int16_t> x, int multiplier, const SearchTuning& tuning) {
  const auto steps = sortedSteps(kStreamStepTable, multiplier, [](size_t v) { return static_cast<uint8_t>(v); });
  Beams beams(tuning.beamWidth);
  ChannelCodes out;
  int16_t predictor = 0;
  for (size_t a = 0; a < x.size();) {
    const size_t b = std::min(a + kSegment, x.size());
    beams.reset(b - a + 1);
    beams.insert(0, Node{0, 0, -1, predictor, 0, 0});
    for (size_t i = 0; i < b - a; ++i) {
      for (size_t slot = 0; slot < beams.count(i); ++slot) {
        expandStreamNode(beams, steps, tuning.neighbours, x[a + i], i, beams.index(i, slot));
      }
    }
    const int32_t last = beams.best(b - a);
    appendPath(beams, last, out);
    out.squaredError += beams.node(last).error;
    predictor = beams.node(last).cur;
    a = b;
  }
  return out;
}

double greedyStreamError(std::span<const int16_t> x, int multiplier) {
  const auto steps = sortedSteps(kStreamStepTable, multiplier, [](size_t v) { return static_cast<uint8_t>(v); });
  int16_t predictor = 0;
  double error = 0;
  for (const int16_t sample : x) {
    int32_t bestError = std::numeric_limits<int32_t>::max();
    auto consider = [&](int16_t y) {
      if (std::abs(sample - y) < bestError) bestError = std::abs(sample - y), predictor = y;
    };
    const int16_t from = predictor;
    forNearSteps(steps, sample - from, 1, [&](const StepCode& s) { consider(wrap16(from + s.delta)); });
    forNearLevels(sample, 512, -64, 63, [&](int32_t level) { consider(static_cast<int16_t>(level * 512)); });
    error += squared(bestError);
  }
  return error;
}

}  // namespace tavrin::authoring
