#pragma once

#include "e2e/tmux_session.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// tovik.exe of a Windows build, run by wine in a tmux pane on a prefix of the test's own.
namespace tovik::e2e {

// The Windows build's program, or why it cannot be run here (no program, no wine).
const std::filesystem::path& windowsProgram();
std::optional<std::string> wineMissing();

// A host path as wine's drive Z: (the whole file system) shows it.
std::string WindowsPath(const std::filesystem::path& path);

// A wine prefix made and booted for these tests, removed with every wine process on it.
class WinePrefix {
public:
    // Boots a new prefix: the first start of wine takes a while.
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Empty when the prefix is ready, else what failed.
    const std::string& failure() const { return failure_; }

    // The directory that is the prefix's own drive C:.
    std::filesystem::path driveC() const { return root_ / "prefix" / "drive_c"; }

    // Ends every program on the prefix and its wineserver, and waits until they are gone.
    void killAll() const;

    // `wine program args...` with this prefix, in `workDir`, and `env` besides.
    Launch launch(const std::filesystem::path& program, const std::filesystem::path& workDir,
                  const std::map<std::string, std::string>& env = {},
                  const std::vector<std::string>& args = {}) const;
    // The same through sh, which notes the terminal's settings before and after it into
    // `before` and `after`: the way to see that the console was given back as it was.
    Launch launchNotingTerminal(const std::filesystem::path& program,
                                const std::filesystem::path& workDir,
                                const std::map<std::string, std::string>& env,
                                const std::filesystem::path& before,
                                const std::filesystem::path& after) const;

private:
    std::vector<std::string> environment() const;

    std::filesystem::path root_;
    std::string failure_;
};

// The Linux process that runs the Windows program `name` in the session's pane: the pane's
// process or one below it. 0 while there is none.
int WindowsProcess(const TmuxSession& session, const std::string& name,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Watches a directory for a name to appear (made, linked or renamed there).
class NameWatch {
public:
    explicit NameWatch(const std::filesystem::path& dir);
    ~NameWatch();
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;

    // True once `name` appeared after the watch began; false when time ran out.
    bool waitFor(const std::string& name, std::chrono::milliseconds timeout) const;

private:
    int fd_ = -1;
};

} // namespace tovik::e2e
