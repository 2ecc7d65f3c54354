#pragma once
// A console reporter that also keeps each benchmark's time per iteration, so that a program can
// print ratios against its floor at the end. With --benchmark_repetitions it keeps the medians.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> real, cpu;  // in each benchmark's own time unit
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")) {
        real[r.run_name.function_name] = r.GetAdjustedRealTime();
        cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
};
