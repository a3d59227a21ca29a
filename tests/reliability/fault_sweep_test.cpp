// Every file operation of every change, made to crash or fail in turn: whatever happens,
// the next start finds one whole list, the old one or the new one, and the program file
// still starts. Windows has no fork, so there every session runs in the test's own process
// and the operations only fail.
#include "list_checks.h"
#include "scripted_changes.h"
#include "sweep_cases.h"
#ifdef _WIN32
#include "session_report.h"
#else
#include "session_child.h"
#endif

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::ChildEnd;
using test::CrashStatus;
using test::CreateWink;
using test::DiskState;
using test::EditedList;
using test::EditKiss;
using test::Fault;
using test::Installation;
using test::ListIsOneOf;
using test::ListRecord;
using test::RunSession;
using test::Script;
using test::SessionReport;
using test::Snapshot;
using test::StartAndQuit;
using test::StartList;
using test::SweepCase;
using test::SweepCases;
using test::WinkRecord;

constexpr int Errors[] = {ENOSPC, EIO, EACCES};

#ifdef _WIN32
constexpr bool SweepsCrashes = false;
constexpr bool HostSwapsNames = false;
#else
constexpr bool SweepsCrashes = true;
constexpr bool HostSwapsNames = true;
#endif
constexpr int FaultsPerPoint = std::size(Errors) + (SweepsCrashes ? 1 : 0);

// Each session in a child of its own where the host can fork, else here.
ChildEnd RunApart(const std::function<SessionReport()>& body) {
#ifdef _WIN32
    return test::RunInProcess(body);
#else
    return test::RunInChild(body);
#endif
}

// Injection points swept, by operation, for the figures printed at the end.
std::map<std::string, int>& sweptPoints() {
    static std::map<std::string, int> points;
    return points;
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {
protected:
    static void TearDownTestSuite() {
        int total = 0;
        std::ostringstream out;
        for (const auto& [what, points] : sweptPoints()) {
            out << "  " << what << ": " << points << " points\n";
            total += points;
        }
        std::cout << "Fault sweep: file operations made " << (SweepsCrashes ? "to crash, and " : "")
                  << "to fail with ENOSPC, EIO and EACCES, in turn:\n"
                  << out.str() << "  total: " << total << " points, " << total * FaultsPerPoint
                  << " faulty runs\n";
    }

    void install(Installation& fresh) const { test::InstallCase(fresh, GetParam()); }

    std::string savedProgram() const {
        return test::ProgramFileBytes(Installation::ImageSize,
                                      Installation::Configured(2, GetParam().savedScheme));
    }
    std::string startProgram() const {
        return test::ProgramFileBytes(Installation::ImageSize, Installation::Configured());
    }

    // The fault-free session: what it changes and what it shows at its end.
    struct Baseline {
        int operations = 0;
        std::vector<std::string> rows;
        std::optional<std::string> asc;
    };
    Baseline baseline() const {
        const SweepCase& c = GetParam();
        Installation fresh;
        install(fresh);
        const ChildEnd end = RunApart([&] { return RunSession(fresh, c.keys); });
        Baseline b;
        if (!end.reported) {
            ADD_FAILURE() << "the fault-free session: " << end.describe();
            return b;
        }
        EXPECT_EQ(end.report.status, SessionEnded::ScriptRanOut) << end.report.dump();
        const DiskState after = Snapshot(fresh);
        EXPECT_TRUE(ListIsOneOf(after.lst, {c.changed}));
        EXPECT_EQ(after.tmp, std::nullopt);
        EXPECT_EQ(after.program, c.savedScheme ? savedProgram() : startProgram());
        EXPECT_EQ(after.asc.has_value(), c.makesAsc);
        b.operations = end.report.operations;
        b.rows = end.report.rows;
        b.asc = after.asc;
        return b;
    }

    // One run with `fault`, then a start on what it left.
    ::testing::AssertionResult sweepOnce(const Baseline& b, const Fault& fault) const {
        const SweepCase& c = GetParam();
        Installation fresh;
        install(fresh);
        const ChildEnd end = RunApart([&] { return RunSession(fresh, c.keys, fault); });
        const DiskState left = Snapshot(fresh);
        const bool done = left.settling() == std::optional(c.changed);

        // How the run ended.
        if (fault.crash) {
            if (end.how != ChildEnd::How::Exited || end.code != CrashStatus) {
                return ::testing::AssertionFailure() << "did not crash there: " << end.describe();
            }
        } else if (!end.reported) {
            return ::testing::AssertionFailure() << end.describe();
        } else {
            const SessionReport& r = end.report;
            const bool reported = r.reports(test::ArmedFailure(fault.error).reason());
            const bool carriedOn = r.status == SessionEnded::ScriptRanOut && r.rows == b.rows;
            if (carriedOn) {
                // Nobody was told of a failure, so nothing may have been lost.
                if (!done || left.program != (c.savedScheme ? savedProgram() : startProgram())) {
                    return ::testing::AssertionFailure()
                           << "carried on as if done, but the change is not on disk";
                }
            } else if (!reported || (r.status != 1 && r.status != SessionEnded::ScriptRanOut)) {
                return ::testing::AssertionFailure()
                       << "status " << r.status << " without a clear report:\n"
                       << r.dump();
            }
            if (left.programNew) {
                return ::testing::AssertionFailure() << "a failed save left TOVIK.EXE.new";
            }
            // A failure removes the new list it was making; one left by an interrupted
            // rewrite before the run is the next start's to recover. Where the host swaps
            // names, one after the swap leaves the former list there for the next start.
            if (left.tmp && c.tmpAtStart.empty() && !HostSwapsNames) {
                return ::testing::AssertionFailure() << "a failure left ACTIONS.TMP";
            }
        }

        // At every moment one whole list is on disk.
        const std::string old = c.list;
        if (auto whole = ListIsOneOf(left.settling(), {old, c.changed}, c.correctsAtStart);
            !whole) {
            return whole << " (as the run left it)";
        }
        if (left.program != startProgram() && !(c.savedScheme && left.program == savedProgram())) {
            return ::testing::AssertionFailure() << "the program file is damaged";
        }
        if (left.asc && !(c.makesAsc && b.asc && b.asc->starts_with(*left.asc))) {
            return ::testing::AssertionFailure() << "ACTIONS.ASC holds what it should not";
        }

        // The next start recovers, loads without a fault and reaches the menu.
        const ChildEnd next = RunApart([&] { return StartAndQuit(fresh); });
        if (!next.reported) {
            return ::testing::AssertionFailure() << "the next start: " << next.describe();
        }
        const SessionReport& r = next.report;
        if (r.status != SessionEnded::ScriptRanOut || !r.shows("[Q]uit TOVIK") ||
            r.shows("requires fixing") || r.quitStatus != 0) {
            return ::testing::AssertionFailure() << "the next start did not reach the menu (status "
                                                 << r.status << ", then " << r.quitStatus << "):\n"
                                                 << r.dump();
        }
        const DiskState settled = Snapshot(fresh);
        if (settled.tmp) {
            return ::testing::AssertionFailure() << "ACTIONS.TMP is left after the next start";
        }
        const std::string expected = c.correctsAtStart ? c.changed : *left.settling();
        if (auto whole = ListIsOneOf(settled.lst, {expected}); !whole) {
            return whole << " (after the next start)";
        }
        if (settled.program != left.program) {
            return ::testing::AssertionFailure() << "the next start changed the program file";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(FaultSweep, EveryFileOperationCrashedOrFailedLeavesAWholeList) {
    const Baseline b = baseline();
    ASSERT_GT(b.operations, 0);
    int failures = 0;
    for (int at = 1; at <= b.operations && failures < 10; ++at) {
        std::vector<Fault> faults;
        if (SweepsCrashes) {
            faults.push_back({.at = at, .crash = true});
        }
        for (const int error : Errors) {
            faults.push_back({.at = at, .error = error});
        }
        for (const Fault& fault : faults) {
            if (auto ok = sweepOnce(b, fault); !ok) {
                ADD_FAILURE() << "operation " << at << " of " << b.operations << ", "
                              << (fault.crash ? std::string("crash") : std::strerror(fault.error))
                              << ": " << ok.message();
                ++failures;
            }
        }
    }
    sweptPoints()[GetParam().what] = b.operations;
    RecordProperty("points", b.operations);
    std::cout << GetParam().what << ": " << b.operations << " points, "
              << b.operations * FaultsPerPoint << " faulty runs\n";
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(SweepCases),
                         test::CaseName<SweepCase>);

} // namespace
} // namespace tovik
