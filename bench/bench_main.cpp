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

// The console table as usual, and every run's real time kept for the summary: the fastest
// repetition stands for a benchmark (a busy spell slows the others, not the best), the median
// is shown beside it, and the slowest with the fastest show the spread.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            const double ns =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            if (run.run_type == Run::RT_Iteration) {
                if (aggregated_.count(name) == 0) { // without repetitions: its one run
                    times_[name] = ns;
                    low_[name] = high_[name] = ns;
                    for (const auto& [counter, value] : run.counters) {
                        counters_[name + ":" + counter] = value.value;
                    }
                }
                continue;
            }
            if (run.aggregate_name == "median") {
                aggregated_.insert(name);
                times_[name] = ns;
                for (const auto& [counter, value] : run.counters) {
                    counters_[name + ":" + counter] = value.value;
                }
            } else if (run.aggregate_name == "min") {
                low_[name] = ns;
            } else if (run.aggregate_name == "max") {
                high_[name] = ns;
            }
        }
    }

    // (slowest - fastest) / median of a benchmark's repetitions; 0 when unknown.
    double spread(const std::string& name) const {
        const auto t = times_.find(name);
        const auto lo = low_.find(name);
        const auto hi = high_.find(name);
        if (t == times_.end() || lo == low_.end() || hi == high_.end() || t->second <= 0) {
            return 0;
        }
        return (hi->second - lo->second) / t->second;
    }

    const double* time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? nullptr : &found->second;
    }
    // The fastest repetition: the one least disturbed by the rest of the machine.
    const double* fastest(const std::string& name) const {
        const auto found = low_.find(name);
        return found == low_.end() ? nullptr : &found->second;
    }
    const double* counter(const std::string& name, const std::string& counter) const {
        const auto found = counters_.find(name + ":" + counter);
        return found == counters_.end() ? nullptr : &found->second;
    }
    const std::map<std::string, std::string>& errors() const { return errors_; }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> low_;
    std::map<std::string, double> high_;
    std::map<std::string, double> counters_;
    std::set<std::string> aggregated_;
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
    {"AlphabetizeSave", "100", "2000", 20, "n"},
    {"AlphabetizeStraightforward", "100", "2000", 400, "n^2"},
    {"EditLast", "100", "2000", 20, "n"},
    {"CheckList", "100", "2000", 20, "n"},
    {"DeleteLast", "100", "2000", 20, "n"},
    {"NameList", "100", "2000", 20, "n"},
    {"RenderLine", "64", "256", 4, "n"},
    {"ReadSplitFloor", "100", "2000", 20, "n"},
    {"SafeWriteFloor", "100", "2000", 20, "n"},
    {"EditWriteFloor", "100", "2000", 20, "n"},
    {"SortWriteFloor", "100", "2000", 33, "n log n"},
};

// A cost against its floor (or another reference), both at the same size in the same run.
struct Ratio {
    const char* what;
    const char* cost;
    const char* floor;
    double bound;
    bool atMost; // false: at least
};

constexpr Ratio Ratios[] = {
    {"loading / read + memchr split", "LoadClean/2000", "ReadSplitFloor/2000", 2, true},
    {"loading / the line reader alone", "LoadClean/2000", "ReadLines/2000", 3, true},
    {"Alphabetize saved / in-memory sort + safe write", "AlphabetizeSave/2000",
     "SortWriteFloor/2000", 2, true},
    {"Edit / read, find, safe write", "EditLast/2000", "EditWriteFloor/2000", 2, true},
    {"Delete / read, find, safe write", "DeleteLast/2000", "EditWriteFloor/2000", 2, true},
    {"straightforward rebuild / WriteSortedList", "AlphabetizeStraightforward/2000",
     "AlphabetizeRebuild/2000", 100, false},
    {"tovik check / read + memchr split", "CheckList/2000", "ReadSplitFloor/2000", 3, true},
    {"tovik check, 100000 junk lines / read + split", "CheckJunk/100000",
     "ReadSplitJunkFloor/100000", 5, true},
    {"Edit, 2000 other files / none", "EditCrowded/1", "EditCrowded/0", 1.5, true},
    {"Delete, 2000 other files / none", "DeleteCrowded/1", "DeleteCrowded/0", 1.5, true},
    {"Alphabetize, 2000 other files / none", "AlphabetizeCrowded/1", "AlphabetizeCrowded/0", 1.5,
     true},
};

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// Timings on a shared machine wander by a few per cent even as medians of repetitions, and
// the random lists are not exactly proportional in bytes, so a growth within 10% of the
// shape's counts as the shape. The shapes are far apart (x20, x33, x400), so this still
// tells a linear cost from anything worse.
constexpr double Noise = 1.10;

const char* growthVerdict(double growth, double limit) {
    if (growth <= limit) {
        return "met";
    }
    return growth <= limit * Noise ? "met (within noise)" : "NOT MET";
}

int printSummary(const SummaryReporter& reporter) {
    int failures = 0;
    // Judged, as the targets below, on the fastest repetition of each size: a busy spell on
    // a shared machine moved the medians' growth past the shape's margin in runs whose
    // spread was 77-116%, with the same build within it the run before.
    std::printf("\nGrowth of each cost from the smallest size to the largest (fastest "
                "repetitions; the medians' growth beside it):\n");
    for (const Growth& g : Growths) {
        const std::string from = std::string(g.family) + "/" + g.from;
        const std::string to = std::string(g.family) + "/" + g.to;
        const double* small = reporter.fastest(from);
        const double* large = reporter.fastest(to);
        const double* smallMedian = reporter.time(from);
        const double* largeMedian = reporter.time(to);
        if (small == nullptr || large == nullptr || smallMedian == nullptr ||
            largeMedian == nullptr) {
            continue;
        }
        const double growth = *large / *small;
        if (g.judged) {
            failures += growth <= g.limit * Noise ? 0 : 1;
        }
        std::printf("  %-28s %5s -> %-5s x%7.1f (medians x%7.1f)  (%s: x%.0f)  %s   spread "
                    "%2.0f%% / %2.0f%%\n",
                    g.family, g.from, g.to, growth, *largeMedian / *smallMedian, g.shape, g.limit,
                    g.judged ? growthVerdict(growth, g.limit) : "(time; see comparisons)",
                    100 * reporter.spread(from), 100 * reporter.spread(to));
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

    // A bound is checked on the fastest repetition of each side, the one least disturbed by
    // whatever else the machine runs: a busy spell can slow a median, not the best of nine.
    std::printf("\nTargets (each side's fastest repetition, both from this run; the ratio of the "
                "medians beside it):\n");
    for (const Ratio& r : Ratios) {
        const double* cost = reporter.fastest(r.cost);
        const double* floor = reporter.fastest(r.floor);
        const double* costMedian = reporter.time(r.cost);
        const double* floorMedian = reporter.time(r.floor);
        if (cost == nullptr || floor == nullptr || costMedian == nullptr ||
            floorMedian == nullptr) {
            continue;
        }
        const double ratio = *cost / *floor;
        const bool met = r.atMost ? ratio <= r.bound : ratio >= r.bound;
        failures += met ? 0 : 1;
        std::printf("  %-48s %8.3f / %8.3f ms = x%-7.2f (medians x%-6.2f; at %s x%.4g)  %s\n",
                    r.what, *cost / 1e6, *floor / 1e6, ratio, *costMedian / *floorMedian,
                    r.atMost ? "most" : "least", r.bound, verdict(met));
    }
    if (reporter.time("AlphabetizeStraightforward/2000") != nullptr) {
        // The straightforward benchmark fails itself when the two files differ.
        std::printf("  straightforward and one-pass rebuild wrote the same bytes: %s\n",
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
