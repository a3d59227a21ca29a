#pragma once

#include "e2e/tmux_session.h"
#include "state/config_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::e2e {

// The demo board alone (RENEGADE\ with its data and misc directories) copied into `dir`.
void InstallDemoBoard(const std::filesystem::path& dir);

// The demo installation copied into `dir` as drive C:, with a copy of the program beside
// it: fresh, or with `record` already appended as a finished Setup leaves it.
void InstallDemo(const std::filesystem::path& dir,
                 const std::optional<ConfigRecord>& record = std::nullopt);

// The record Setup saves for the demo with Tab, Tab, Enter, Y.
ConfigRecord DemoRecord();

// Starts the copy in `dir` with C: mapped to it.
Launch DemoLaunch(const std::filesystem::path& dir);

// The names of the records of a list's bytes, in file order.
std::vector<std::string> ListNames(const std::string& list);

// From the main menu: key A, Yes to "Save as sorted?", the key wait, back at the menu.
::testing::AssertionResult SortAndSave(TmuxSession& session);

} // namespace tovik::e2e
