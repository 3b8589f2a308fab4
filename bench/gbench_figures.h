// Google Benchmark's runs kept for the figures (figures.h): each benchmark's median time
// an iteration over its repetitions. Its own table goes to standard error, so that
// standard output holds only the figures.

#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "figures.h"

namespace vessmark::bench {

class FigureReporter : public benchmark::ConsoleReporter {
  public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {
        SetOutputStream(&std::cerr);
        SetErrorStream(&std::cerr);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Times& times = times_[run.benchmark_name()];
            times.real.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
            times.unit = benchmark::GetTimeUnitString(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median real (or processor) time of a benchmark's repetitions, named as Google
    // Benchmark names it ("OwnMd5/10"); not a number when it did not run.
    Measured Median(const std::string& name, bool cpu = false) {
        const auto found = times_.find(name);
        if (found == times_.end()) return {"", NAN, ""};
        std::vector<double> values = cpu ? found->second.cpu : found->second.real;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        return {found->first, median, found->second.unit};
    }

  private:
    struct Times {
        std::vector<double> real, cpu;
        const char* unit = "";
    };
    std::map<std::string, Times> times_;
};

}  // namespace vessmark::bench
