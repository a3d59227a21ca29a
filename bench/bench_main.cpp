// The benchmarks, then what the table means: how each cost grows from the smallest size to
// the largest, and the ratios the targets are stated in.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The console table as usual, and every run's real time kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the fastest stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.run_type != Run::RT_Iteration && !fastest) {
                continue;
            }
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            const double ns =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            if (fastest || fastest_.count(name) == 0) {
                times_[name] = ns;
                for (const auto& [counter, value] : run.counters) {
                    counters_[name + ":" + counter] = value.value;
                }
            }
            if (fastest) {
                fastest_.insert(name);
            }
        }
    }

    const double* time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? nullptr : &found->second;
    }
    const double* counter(const std::string& name, const std::string& counter) const {
        const auto found = counters_.find(name + ":" + counter);
        return found == counters_.end() ? nullptr : &found->second;
    }
    const std::map<std::string, std::string>& errors() const { return errors_; }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
    std::set<std::string> fastest_;
    std::map<std::string, std::string> errors_;
};

struct Growth {
    const char* family;
    const char* from;
    const char* to;
    double limit; // what the growth may reach
    const char* shape;
    bool judged = true; // false: the verdict is on another figure
};

// 100 to 2000 is 20 times the work for a linear cost, 20 x log(2000)/log(100) = 33 for
// n log n, 400 for a quadratic one.
constexpr Growth Growths[] = {
    {"ReadLines", "100", "2000", 20, "n"},
    {"LoadClean", "100", "2000", 20, "n"},
    {"LoadCorrecting", "100", "2000", 20, "n"},
    {"FindLastAction", "100", "2000", 20, "n"},
    {"SortNamesOnly", "100", "2000", 33, "n log n", false}, // judged by its comparisons
    {"AlphabetizeRebuild", "100", "2000", 20, "n"},
    {"AlphabetizeStraightforward", "100", "2000", 400, "n^2"},
    {"EditLast", "100", "2000", 20, "n"},
    {"DeleteLast", "100", "2000", 20, "n"},
    {"NameList", "100", "2000", 20, "n"},
    {"RenderLine", "64", "256", 4, "n"},
};

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// Timings on a shared machine wander by a few per cent, and the random lists are not
// exactly proportional in bytes, so a growth within 10% of the shape's counts as the shape.
constexpr double Noise = 1.10;

const char* growthVerdict(double growth, double limit) {
    if (growth <= limit) {
        return "met";
    }
    return growth <= limit * Noise ? "met (within noise)" : "NOT MET";
}

int printSummary(const SummaryReporter& reporter) {
    int failures = 0;
    std::printf("\nGrowth of each cost from the smallest size to the largest:\n");
    for (const Growth& g : Growths) {
        const double* small = reporter.time(std::string(g.family) + "/" + g.from);
        const double* large = reporter.time(std::string(g.family) + "/" + g.to);
        if (small == nullptr || large == nullptr) {
            continue;
        }
        const double growth = *large / *small;
        if (g.judged) {
            failures += growth <= g.limit * Noise ? 0 : 1;
        }
        std::printf("  %-28s %5s -> %-5s x%7.1f   (%s: x%.0f)  %s\n", g.family, g.from, g.to,
                    growth, g.shape, g.limit,
                    g.judged ? growthVerdict(growth, g.limit) : "(time; see comparisons)");
    }

    // The sort's work is its comparisons; at most n log2 n of them is n log n.
    bool sortMet = true;
    bool sortShown = false;
    for (const int n : {100, 500, 2000}) {
        const double* compares = reporter.counter("SortNamesOnly/" + std::to_string(n), "compares");
        if (compares == nullptr) {
            continue;
        }
        const double perNLogN = *compares / (n * std::log2(n));
        sortMet = sortMet && perNLogN <= 1;
        sortShown = true;
        std::printf("  SortNames comparisons at %4d: %6.0f = %.2f n log2 n\n", n, *compares,
                    perNLogN);
    }
    if (sortShown) {
        failures += sortMet ? 0 : 1;
        std::printf("  SortNames at most n log2 n comparisons: %s\n", verdict(sortMet));
    }

    std::printf("\nTargets:\n");
    const double* load = reporter.time("LoadClean/2000");
    const double* read = reporter.time("ReadLines/2000");
    if (load != nullptr && read != nullptr) {
        const double ratio = *load / *read;
        failures += ratio <= 3 ? 0 : 1;
        std::printf("  loading 2000 / reading its lines:            x%.2f   (at most x3)  %s\n",
                    ratio, verdict(ratio <= 3));
    }
    const double* sorted = reporter.time("AlphabetizeRebuild/2000");
    const double* plain = reporter.time("AlphabetizeStraightforward/2000");
    if (sorted != nullptr && plain != nullptr) {
        const double ratio = *plain / *sorted;
        failures += ratio >= 100 ? 0 : 1;
        std::printf("  straightforward / WriteSortedList at 2000:   x%.0f   (at least x100)  %s\n",
                    ratio, verdict(ratio >= 100));
        // The straightforward benchmark fails itself when the two files differ.
        std::printf("  both wrote the same bytes:                   %s\n",
                    reporter.errors().count("AlphabetizeStraightforward/2000") == 0 ? "yes" : "NO");
    }
    const double* one = reporter.time("EditorFormKeys/1");
    const double* many = reporter.time("EditorFormKeys/256");
    if (one != nullptr && many != nullptr) {
        std::printf("  one typed key in the editor form:            %.2f us\n",
                    (*many - *one) / 255 / 1000);
    }
    for (const auto& [name, message] : reporter.errors()) {
        ++failures;
        std::printf("  %s: %s\n", name.c_str(), message.c_str());
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int failures = printSummary(reporter);
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
