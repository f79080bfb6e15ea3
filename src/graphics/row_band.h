#pragma once
// A band of rows, for work done band by band so that each band is still in the cache for the next pass
// over it.
#include <algorithm>
#include <climits>

namespace tavrin::graphics {

// Rows first … end − 1; the default takes every row.
struct RowBand {
  int first = 0;
  int end = INT_MAX;
  // The band within rows 0 … height − 1 (empty when they do not meet).
  RowBand within(int height) const { return {std::max(first, 0), std::max(std::min(end, height), std::max(first, 0))}; }
  int rows() const { return end - first; }
};

}  // namespace tavrin::graphics
