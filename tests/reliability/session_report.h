#pragma once

// A whole program session and what it showed at its end, run where the caller chooses: in a
// child process (session_child.h), or in the test's own where the host cannot fork.
#include "shell/run_program.h"
#include "state/program.h"
#include "support/file_faults.h"
#include "support/installation.h"
#include "support/test_console.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

// What a child tells about its session.
struct SessionReport {
    int status = 0;                     // as TestConsole::run gives it
    int operations = 0;                 // file operations seen since arming
    int quitStatus = 0;                 // a start's status after Q (StartAndQuit)
    std::vector<std::string> flushed{}; // what each flush since arming was of, in order
    std::vector<std::string> rows;      // the last screen, rows 1 to 25 untrimmed

    // The screen as one text, rows joined as they wrap, so that a report longer than a row
    // is found whole.
    std::string screenText() const {
        std::string text;
        for (const auto& row : rows) {
            text += row;
        }
        return text;
    }
    // The rows, trimmed, one a line, for a failure message.
    std::string dump() const {
        std::string text;
        for (auto row : rows) {
            row.erase(row.find_last_not_of(' ') + 1);
            text += row + "\n";
        }
        return text;
    }
    bool shows(std::string_view text) const { return screenText().find(text) != std::string::npos; }
    // A failure report at the start of a row, "Cannot <what> <file>: <reason>", read on
    // across the rows it wraps into.
    bool reports(std::string_view reason) const {
        const std::string text = screenText();
        const std::string tail = ": " + std::string(reason);
        for (std::size_t start = 0; start < text.size(); start += ScreenCols) {
            if (text.compare(start, 7, "Cannot ") == 0 &&
                text.find(tail, start) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// How a child ended.
struct ChildEnd {
    enum class How { Exited, Signalled, TimedOut };
    How how = How::Exited;
    int code = 0; // the exit status, or the signal
    bool reported = false;
    SessionReport report;

    std::string describe() const {
        switch (how) {
        case How::Exited:
            return "exit " + std::to_string(code) + (reported ? "" : " without a report");
        case How::Signalled:
            return "signal " + std::to_string(code);
        case How::TimedOut:
            return "no end within the time limit";
        }
        return "?";
    }
};

inline std::vector<std::string> ShownRows(const TestConsole& t) {
    std::vector<std::string> rows;
    for (int row = 1; row <= ScreenRows; ++row) {
        rows.push_back(t.row(row, false));
    }
    return rows;
}

// The whole program on the installation with these keys, `fault` armed from its start.
inline SessionReport RunSession(const Installation& install, const std::vector<DosKey>& keys,
                                const Fault& fault = {}) {
    TestConsole t;
    t.keys(keys);
    Program program(t.console(), install.view(), install.programFile().string());
    ArmFault(fault);
    SessionReport report;
    report.status = t.run([&] { RunProgram(program); });
    report.operations = FileOperationCount();
    for (const auto& seen : FileOperations()) {
        if (seen.operation == faults::Operation::Flush) {
            report.flushed.push_back(seen.path);
        }
    }
    DisarmFaults();
    report.rows = ShownRows(t);
    return report;
}

// A start on the files a run left: the screen once the keys for a recovery message and a
// correction are used up (the menu should be showing), then a start again that takes Q.
inline SessionReport StartAndQuit(const Installation& install) {
    TestConsole t;
    // One key for a recovery message, one for a correction; the menu ignores a spare one.
    t.keys({Ch(' '), Ch(' ')});
    Program program(t.console(), install.view(), install.programFile().string());
    DisarmFaults();
    SessionReport report;
    report.status = t.run([&] { RunProgram(program); });
    report.rows = ShownRows(t);
    // Then a start with Q alone: only the menu ends on it with status 0, so nothing else
    // waited for a key.
    t.keys({Ch('Q')});
    report.quitStatus = t.run([&] { RunProgram(program); });
    return report;
}

// Runs `body` in this process, for a host without fork: its session must neither crash nor
// exit, so only faults that fail an operation can be armed there.
inline ChildEnd RunInProcess(const std::function<SessionReport()>& body) {
    ChildEnd end;
    end.report = body();
    end.reported = true;
    return end;
}

} // namespace tovik::test
