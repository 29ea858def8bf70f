// Per-iteration latencies of a benchmark, reported as p50 and p99 counters
// (microseconds) so that the comparison script can form ratios of medians.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class Latenzen {
 public:
  using Uhr = std::chrono::steady_clock;

  void messen(Uhr::time_point start) {
    proben_.push_back(std::chrono::duration<double, std::micro>(Uhr::now() - start).count());
  }

  // Counters `<praefix>p50_us` and `<praefix>p99_us`.
  void melden(benchmark::State& state, const std::string& praefix = "") {
    if (proben_.empty()) return;
    std::sort(proben_.begin(), proben_.end());
    state.counters[praefix + "p50_us"] = quantil(0.50);
    state.counters[praefix + "p99_us"] = quantil(0.99);
  }

 private:
  double quantil(double q) const {
    const auto index = static_cast<std::size_t>(q * static_cast<double>(proben_.size() - 1));
    return proben_[index];
  }
  std::vector<double> proben_;
};
