#pragma once
// Times a routine and its floor in the same run, alternately, so that both see the same caches, clock
// and neighbours on a shared machine. The benchmark's time is the routine's; the counters give the
// floor's median and the ratio of the medians (routine / floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tavrin::bench {

inline double medianOf(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <typename Routine, typename Floor>
void timePaired(benchmark::State& state, Routine&& routine, Floor&& floor, int64_t bytesPerCall) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> routineTimes, floorTimes;
  routineTimes.reserve(1 << 16);
  floorTimes.reserve(1 << 16);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    floor();
    const auto t1 = Clock::now();
    routine();
    const auto t2 = Clock::now();
    const double routineSeconds = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(routineSeconds);
    if (routineTimes.size() < routineTimes.capacity()) {
      routineTimes.push_back(routineSeconds);
      floorTimes.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
  }
  const double r = medianOf(routineTimes), f = medianOf(floorTimes);
  state.counters["median_us"] = r * 1e6;
  state.counters["floor_us"] = f * 1e6;
  state.counters["ratio"] = f > 0 ? r / f : 0;
  state.SetBytesProcessed(state.iterations() * bytesPerCall);
}

}  // namespace tavrin::bench
