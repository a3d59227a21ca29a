#pragma once

// A change that the system refuses: the program says why and stops, the list stays as it
// was, and the next start reaches the menu on it.
#include "list_checks.h"
#include "scripted_changes.h"
#include "session_child.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik::test {

// Runs in the child before its session; false when the child could not be set up, which
// comes back as this status.
using ChildSetUp = std::function<bool()>;
inline constexpr int SetUpFailed = -1000;

inline SessionReport SessionAfter(const ChildSetUp& setUp,
                                  const std::function<SessionReport()>& session) {
    if (!setUp()) {
        SessionReport report;
        report.status = SetUpFailed;
        return report;
    }
    return session();
}

inline bool NothingToSetUp() {
    return true;
}

// `keys` change StartList; the system refuses a file operation with `reason`. `setUp` runs
// in the child of the change, `nextSetUp` in that of the next start.
inline void ExpectRefused(const Installation& install, const std::vector<DosKey>& keys,
                          const std::string& reason, const ChildSetUp& setUp,
                          const ChildSetUp& nextSetUp) {
    const ChildEnd end =
        RunInChild([&] { return SessionAfter(setUp, [&] { return RunSession(install, keys); }); });
    ASSERT_TRUE(end.reported) << end.describe();
    ASSERT_NE(end.report.status, SetUpFailed);
    EXPECT_EQ(end.report.status, 1) << end.report.dump();
    EXPECT_TRUE(end.report.reports(reason)) << end.report.dump();
    const DiskState left = Snapshot(install);
    EXPECT_TRUE(ListIsOneOf(left.lst, {StartList}));

    const ChildEnd next =
        RunInChild([&] { return SessionAfter(nextSetUp, [&] { return StartAndQuit(install); }); });
    ASSERT_TRUE(next.reported) << next.describe();
    EXPECT_EQ(next.report.status, SessionEnded::ScriptRanOut);
    EXPECT_TRUE(next.report.shows("[Q]uit TOVIK") && !next.report.shows("requires fixing"))
        << next.report.dump();
    EXPECT_EQ(next.report.quitStatus, 0);
    const DiskState settled = Snapshot(install);
    EXPECT_TRUE(ListIsOneOf(settled.lst, {StartList}));
    EXPECT_EQ(settled.tmp, std::nullopt);
}

} // namespace tovik::test
