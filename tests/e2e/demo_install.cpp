/*
 * Sets up the demo installation in a directory of the caller's and holds steps that several
 * end-to-end tests share. InstallDemo builds on InstallDemoBoard and can append a configuration
 * record to the program copy; DemoLaunch describes a start of that copy, so it is of use only
 * after an install. SortAndSave expects a session at the main menu and leaves it there on success.
 */
#include "e2e/demo_install.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tovik::e2e {
namespace fs = std::filesystem;

void InstallDemoBoard(const fs::path& dir) {
    std::error_code ec;
    fs::copy(fs::path(TOVIK_DEMO_DIR) / "RENEGADE", dir / "RENEGADE", fs::copy_options::recursive,
             ec);
    ASSERT_FALSE(ec) << ec.message();
}

void InstallDemo(const fs::path& dir, const std::optional<ConfigRecord>& record) {
    // A failed ASSERT only leaves the function it stands in, so the wrapper is needed to stop here
    // as well.
    ASSERT_NO_FATAL_FAILURE(InstallDemoBoard(dir));
    std::error_code ec;
    const fs::path program = dir / "tovik";
    fs::copy_file(tovikBinary(), program, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    if (record) {
        // Append mode keeps the program's bytes and puts the record behind them.
        std::ofstream(program, std::ios::binary | std::ios::app) << record->ToBytes();
    }
}

ConfigRecord DemoRecord() {
    ConfigRecord record = ConfigRecord::New();
    record.RenegadeVersion = 2; // ACTIONS.LST is in the misc directory
    return record;
}

Launch DemoLaunch(const fs::path& dir) {
    return Launch{.command = {(dir / "tovik").string()},
                  .workDir = dir,
                  .env = {{"TOVIK_DRIVES", "C=" + dir.string()}}};
}

::testing::AssertionResult SortAndSave(TmuxSession& session) {
    session.sendKey("a");
    if (auto asked = session.waitForText("Save as sorted? No"); !asked) {
        return asked;
    }
    session.sendKey("y");
    if (auto done = session.waitForText("Press the <ANY> key"); !done) {
        return done;
    }
    session.sendKey("Space");
    return session.waitForText("[Q]uit TOVIK");
}

std::vector<std::string> ListNames(const std::string& list) {
    std::vector<std::string> out;
    std::size_t line = 0;
    for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos;
         at = end + 2, ++line) {
        if (line % 5 == 0) {
            out.push_back(list.substr(at, end - at));
        }
    }
    return out;
}

} // namespace tovik::e2e
