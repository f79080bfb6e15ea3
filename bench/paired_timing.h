#pragma once
// Times a routine and its floor in the same run, alternately, so that both see the same caches, clock
// and neighbours on a shared machine. The benchmark's time is the routine's; the counters give the
// floor's median and the ratio of the medians (routine / floor).
//
// With TAVRIN_BENCH_CPU_CLOCK=1 both sides are timed on the thread's CPU clock instead of the wall clock:
// on a machine busier than it has cores, time spent waiting for a core then counts on neither side.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavrin::bench {

inline double medianOf(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Seconds on the chosen clock.
inline double pairedClockSeconds() {
  static const bool cpu = [] {
    const char* v = std::getenv("TAVRIN_BENCH_CPU_CLOCK");
    return v && std::strcmp(v, "1") == 0;
  }();
  if (!cpu) return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Routine, typename Floor>
void timePaired(benchmark::State& state, Routine&& routine, Floor&& floor, int64_t bytesPerCall) {
  std::vector<double> routineTimes, floorTimes;
  routineTimes.reserve(1 << 16);
  floorTimes.reserve(1 << 16);
  for (auto _ : state) {
    const double t0 = pairedClockSeconds();
    floor();
    const double t1 = pairedClockSeconds();
    routine();
    const double t2 = pairedClockSeconds();
    const double routineSeconds = t2 - t1;
    state.SetIterationTime(routineSeconds);
    if (routineTimes.size() < routineTimes.capacity()) {
      routineTimes.push_back(routineSeconds);
      floorTimes.push_back(t1 - t0);
    }
  }
  const double r = medianOf(routineTimes), f = medianOf(floorTimes);
  state.counters["median_us"] = r * 1e6;
  state.counters["floor_us"] = f * 1e6;
  state.counters["ratio"] = f > 0 ? r / f : 0;
  state.SetBytesProcessed(state.iterations() * bytesPerCall);
}

}  // namespace tavrin::bench
