#pragma once

#include "e2e/screen.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::e2e {

struct ProcessResult;

// The tovik binary of this build.
const std::string& tovikBinary();

struct Launch {
    // The program and its arguments, run without a shell; empty runs tovikBinary().
    std::vector<std::string> command{};
    // Empty: the session's scratch directory.
    std::filesystem::path workDir{};
    // Set in, or replacing, the program's otherwise clean environment: TERM=tmux-256color,
    // LANG=C.UTF-8, HOME (the scratch directory), PATH, and the sanitizer options of the
    // test's own environment.
    std::map<std::string, std::string> env{};
    int cols = 80;
    int rows = 25;
};

// One program in one tmux pane, on a tmux server of its own that ends with the object.
// The pane stays after the program ends, so its last screen and exit status can be read.
// Functions that wait return an AssertionResult that carries the screen when they fail:
//     ASSERT_TRUE(session.waitForText("[Q]uit"));
// tmux can reap a program before it has read all the program wrote to the terminal, and
// then drops the rest, so what a program writes in its last moment may not be shown.
class TmuxSession {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};
    static constexpr std::chrono::milliseconds DefaultQuiet{300};
    using ScreenCheck = std::function<bool(const Screen&)>;

    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts the program; once per session.
    ::testing::AssertionResult start(const Launch& launch = {});

    // An empty directory made for this session and removed with it.
    const std::filesystem::path& scratchDir() const { return scratch_; }

    // tmux key names ("Enter", "Escape", "Tab", "BTab", "Home", "Up", "PgDn", "F1",
    // "M-x", "C-a") or single characters, sent in order. A name tmux does not know would
    // be typed letter by letter, so it fails the test and nothing is sent.
    void sendKeys(const std::vector<std::string_view>& keys);
    void sendKey(std::string_view key) { sendKeys({key}); }
    // Bytes as a terminal would send them (a key sequence of some other terminal).
    void sendBytes(std::string_view bytes);
    // Text typed exactly as given, character by character.
    void typeText(std::string_view text);

    // What the pane shows now (after the program ends too).
    Screen screen() const;

    ::testing::AssertionResult waitFor(std::string_view what, const ScreenCheck& ready,
                                       std::chrono::milliseconds timeout = DefaultTimeout) const;
    // text anywhere within one row.
    ::testing::AssertionResult
    waitForText(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout) const;
    ::testing::AssertionResult
    waitForTextAt(int row, int col, std::string_view text,
                  std::chrono::milliseconds timeout = DefaultTimeout) const;
    // Until the program has read every key sent, is asleep and the screen has not changed
    // for `quiet`: the way to show that keys did nothing. Fails if the program has ended.
    ::testing::AssertionResult
    waitForIdle(std::chrono::milliseconds quiet = DefaultQuiet,
                std::chrono::milliseconds timeout = DefaultTimeout) const;
    // The exit status (128 + n after signal n), or nullopt if it still runs after timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = DefaultTimeout) const;
    bool running() const;

    // The pane's process: the program itself, since no shell is put in between.
    int pid() const { return pid_; }

    // Resizes the terminal; the program learns of it by SIGWINCH, so wait for its redraw.
    ::testing::AssertionResult resize(int cols, int rows);

    // Closes the terminal as a closed window or a dropped link does: tmux removes the pane
    // and closes its side of the terminal. Nothing of the pane can be read after it.
    ::testing::AssertionResult hangUp();

private:
    struct PaneState;
    struct Snapshot;

    std::optional<Snapshot> snapshot() const;
    // A dead pane's snapshot, asked again until it has the exit status or time is up.
    Snapshot withExitStatus(Snapshot dead, std::chrono::steady_clock::time_point deadline) const;
    void nudgeServer() const;
    // Runs tmux commands, one after another in one client, on this session's server.
    ProcessResult tmux(std::initializer_list<std::vector<std::string>> commands) const;

    std::filesystem::path root_;
    std::filesystem::path scratch_;
    std::string pane_; // the pane id, "%0"
    int pid_ = 0;
};

} // namespace tovik::e2e
