#pragma once
// Google Benchmark helpers of the benchmarks that compare two cases in one
// run: the cases run interleaved in random order over several repetitions
// (unless the command line says otherwise), so that a change of machine load
// during the run falls on every case alike, and the summary gives the ratio of
// the median CPU times of a pair with its spread over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The ratio slow/fast of the medians of two cases' times, printed with the
// lowest and highest ratio of one repetition's time to the other's, pairing
// repetitions by their rank. Returns the median ratio, 0 when a case has no time.
inline double PrintRatioOf(const char* label, std::vector<double> x, std::vector<double> y)
{
    if (x.empty() || y.empty())
        return 0;
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    size_t n = std::min(x.size(), y.size());
    std::vector<double> ratios;
    for (size_t i = 0; i < n; ++i)
        ratios.push_back(x[i] / y[i]);
    std::sort(ratios.begin(), ratios.end());
    const double median = x[x.size() / 2] / y[y.size() / 2];
    std::printf("%-44s %7.2fx  (min %.2fx, max %.2fx over %zu repetitions)\n", label, median, ratios.front(),
                ratios.back(), n);
    return median;
}

// The verdict on a median ratio against its goal; true when the goal is met.
inline bool PrintVerdict(double ratio, double goal)
{
    const bool met = ratio > 0 && ratio <= goal;
    std::printf("goal: at most %.2fx: %.2fx %s\n", goal, ratio, met ? "ok" : "OVER");
    return met;
}

// Keeps each case's CPU time per repetition while the console shows the run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console shows the aggregates only; the ratios need each repetition.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            // A case timed by hand is compared by the time it gave; the rest by processor time.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.run_name.function_name].push_back(run.run_name.time_type == "manual_time"
                                                                ? run.GetAdjustedRealTime()
                                                                : run.GetAdjustedCPUTime());
            if (run.run_type == Run::RT_Aggregate || !interleaved)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // PrintRatioOf the two cases' CPU times; 0 when a case did not run.
    double PrintRatio(const char* label, const std::string& slow, const std::string& fast) const
    {
        auto a = times.find(slow), b = times.find(fast);
        if (a == times.end() || b == times.end())
            return 0;
        return PrintRatioOf(label, a->second, b->second);
    }

    bool interleaved = false;

private:
    std::map<std::string, std::vector<double>> times;
};

// Initialises Google Benchmark with interleaved repetitions unless the caller
// chose repetitions or interleaving; false when the command line is not
// understood. Arguments of the program's own (starting with one of ownPrefixes) are taken out first.
inline bool InitInterleaved(int argc, char** argv, TRatioReporter& reporter,
                            const std::vector<std::string>& ownPrefixes = {})
{
    std::vector<char*> args;
    bool chosen = false;
    for (int i = 0; i < argc; ++i) {
        bool own = false;
        for (const std::string& prefix : ownPrefixes)
            own = own || (i > 0 && std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0);
        if (own)
            continue;
        chosen = chosen || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0 ||
                 std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
        args.push_back(argv[i]);
    }
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!chosen) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    reporter.interleaved = !chosen;
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
