// Power cuts at every file operation of every change: what was not flushed is lost (each
// file back to its last flush, each directory's names back to its last flush), and still
// the next start finds one whole list; a change the program showed as done survives. And
// the sweep is sharp: leaving out any one of the flushes lets a cut lose or break the list.
#include "list_checks.h"
#include "session_child.h"
#include "sweep_cases.h"

#include <cerrno>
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
using test::DiskState;
using test::Fault;
using test::Installation;
using test::ListIsOneOf;
using test::RunInChild;
using test::SessionReport;
using test::Snapshot;
using test::StartAndQuit;
using test::SweepCase;
using test::SweepCases;
using test::TestConsole;

struct Figures {
    int points = 0;
    int flushes = 0;
};
std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> all;
    return all;
}

class PowerCut : public ::testing::TestWithParam<SweepCase> {
protected:
    static void TearDownTestSuite() {
        int points = 0, flushes = 0;
        std::ostringstream out;
        for (const auto& [what, f] : figures()) {
            out << "  " << what << ": " << f.points << " cut points";
            if (f.flushes) {
                out << ", " << f.flushes << " flushes left out";
            }
            out << "\n";
            points += f.points;
            flushes += f.flushes;
        }
        std::cout << "Power-cut sweep:\n"
                  << out.str() << "  total: " << points << " cut points and " << flushes
                  << " flushes left out in turn, over both forms of the rewrite\n";
    }

    // What a session without a cut leaves besides the list.
    struct Outcome {
        std::optional<std::string> asc, bak;
    };

    std::vector<std::string> durableDirs(const Installation& fresh) const {
        return {fresh.onC("RENEGADE/MISC").string(), fresh.programFile().parent_path().string()};
    }

    std::string program(int scheme) const {
        return test::ProgramFileBytes(Installation::ImageSize, Installation::Configured(2, scheme));
    }

    // The session without a cut, for the number of operations, its flushes, its ASC and the
    // backup it leaves.
    SessionReport baseline(Outcome& outcome, int linkError) const {
        Installation fresh;
        test::InstallCase(fresh, GetParam());
        const ChildEnd end = RunInChild([&] {
            return test::RunSession(fresh, GetParam().keys, Fault{.linkError = linkError});
        });
        EXPECT_TRUE(end.reported) << end.describe();
        const DiskState after = Snapshot(fresh);
        outcome = Outcome{after.asc, after.bak};
        return end.report;
    }

    // The session with the power cut right before operation `at` (past the last one: once
    // the session is done), and `skipFlush` left out; then what the next start finds.
    ::testing::AssertionResult cutOnce(int at, int operations, int skipFlush, int linkError,
                                       const Outcome& outcome) const {
        const std::optional<std::string>& newAsc = outcome.asc;
        const SweepCase& c = GetParam();
        Installation fresh;
        test::InstallCase(fresh, c);
        const Fault fault{.at = at,
                          .powerCut = true,
                          .durableDirs = durableDirs(fresh),
                          .skipFlush = skipFlush,
                          .linkError = linkError};
        const ChildEnd end = RunInChild([&] {
            TestConsole t;
            t.keys(c.keys);
            Program session(t.console(), fresh.view(), fresh.programFile().string());
            test::ArmFault(fault);
            t.run([&] { RunProgram(session); });
            test::CutPower(); // the session is done: the cut comes now
            return SessionReport{};
        });
        if (end.how != ChildEnd::How::Exited || end.code != CrashStatus) {
            return ::testing::AssertionFailure() << "no power cut: " << end.describe();
        }
        const DiskState left = Snapshot(fresh);
        // Once the session is done the operator has seen the change made: it must be there.
        const bool done = at > operations;
        const std::vector<std::string> lists =
            done ? std::vector{c.changed} : std::vector{c.list, c.changed};
        if (auto whole = ListIsOneOf(left.settling(), lists, c.correctsAtStart); !whole) {
            return whole << (done ? " (the session was done)" : " (as the cut left it)");
        }
        const bool saved = c.savedScheme && left.program == program(c.savedScheme);
        if (left.program != program(1) && !saved) {
            return ::testing::AssertionFailure() << "the program file is damaged";
        }
        if (done && c.savedScheme && !saved) {
            return ::testing::AssertionFailure() << "the saved setup was lost";
        }
        // The remembered mapping: none yet, or one whole line.
        if (left.drives && (left.drives->empty() || left.drives->back() != '\n' ||
                            left.drives->find('\t') == std::string::npos)) {
            return ::testing::AssertionFailure() << "the remembered drives are not whole";
        }
        if (done && c.savedScheme && !left.drives) {
            return ::testing::AssertionFailure() << "the drive mapping was not remembered";
        }
        if (c.makesAsc && (done ? left.asc != newAsc : left.asc && left.asc != newAsc)) {
            return ::testing::AssertionFailure() << "ACTIONS.ASC is not whole";
        }
        if (done && outcome.bak && left.bak != outcome.bak) {
            return ::testing::AssertionFailure() << "ACTIONS.BAK is not the former list";
        }

        const ChildEnd next = RunInChild([&] { return StartAndQuit(fresh); });
        if (!next.reported || next.report.status != SessionEnded::ScriptRanOut ||
            !next.report.shows("[Q]uit TOVIK") || next.report.quitStatus != 0) {
            return ::testing::AssertionFailure()
                   << "the next start did not reach the menu: " << next.describe() << "\n"
                   << next.report.dump();
        }
        const DiskState settled = Snapshot(fresh);
        const std::string expected = c.correctsAtStart ? c.changed : *left.settling();
        if (auto whole = ListIsOneOf(settled.lst, {expected}); !whole) {
            return whole << " (after the next start)";
        }
        return ::testing::AssertionSuccess();
    }
};

// The rewrite by hard link, and the copy of the former list where links are refused.
constexpr struct {
    const char* name;
    int linkError;
} Forms[] = {{"by hard link", 0}, {"by copy", EPERM}};

TEST_P(PowerCut, EveryCutLeavesAWholeListAndKeepsWhatWasDone) {
    for (const auto& form : Forms) {
        Outcome outcome;
        const SessionReport b = baseline(outcome, form.linkError);
        ASSERT_GT(b.operations, 0);
        int failures = 0;
        for (int at = 1; at <= b.operations + 1 && failures < 5; ++at) {
            if (auto ok = cutOnce(at, b.operations, 0, form.linkError, outcome); !ok) {
                ADD_FAILURE() << form.name << ", cut before operation " << at << " of "
                              << b.operations << ": " << ok.message();
                ++failures;
            }
        }
        figures()[GetParam().what].points += b.operations + 1;
    }
}

// Only the changes whose every flush matters: see SweepCase::everyFlushMatters.
class FlushLeftOut : public PowerCut {};

TEST_P(FlushLeftOut, IsCaughtByACut) {
    for (const auto& form : Forms) {
        Outcome outcome;
        const SessionReport b = baseline(outcome, form.linkError);
        ASSERT_GT(b.operations, 0);
        for (std::size_t k = 1; k <= b.flushed.size(); ++k) {
            bool caught = false;
            for (int at = 1; at <= b.operations + 1 && !caught; ++at) {
                caught = !cutOnce(at, b.operations, static_cast<int>(k), form.linkError, outcome);
            }
            EXPECT_TRUE(caught) << form.name << ": flush " << k << " of " << b.flushed.size()
                                << " (" << b.flushed[k - 1] << ") left out, and no cut noticed";
        }
        figures()[GetParam().what].flushes += static_cast<int>(b.flushed.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, PowerCut, ::testing::ValuesIn(SweepCases),
                         test::CaseName<SweepCase>);

std::vector<SweepCase> whereEveryFlushMatters() {
    std::vector<SweepCase> cases;
    for (const auto& c : SweepCases) {
        if (c.everyFlushMatters) {
            cases.push_back(c);
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Operations, FlushLeftOut, ::testing::ValuesIn(whereEveryFlushMatters()),
                         test::CaseName<SweepCase>);

} // namespace
} // namespace tovik
