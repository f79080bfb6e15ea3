#pragma once
// Times each call of a step alone (the loop's own work left out) and gives the mean in microseconds,
// for figures that compare one step with the period it must fit in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace tavrin {

template <typename Step>
double meanStepMicros(benchmark::State& state, Step&& step) {
  using Clock = std::chrono::steady_clock;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    step();
    total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  return total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

}  // namespace tavrin
