#pragma once

#include "store/action_list.h"
#include "support/installation.h"
#include "support/list_files.h"
#include "support/recording_screen.h"
#include "support/screen_checks.h"
#include "support/test_console.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

// A piece of a screen row in one foreground colour on black.
struct Segment {
    std::string text;
    int colour;
};
using Row = std::vector<Segment>;

// Rows 1 to rows.size() show exactly these pieces, each in its colour, and nothing else;
// every later row is blank.
inline ::testing::AssertionResult ShowsRows(const ScreenModel& screen,
                                            const std::vector<Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        std::string whole;
        for (const auto& segment : rows[i]) {
            auto shown = ShowsAt(screen, row, static_cast<int>(whole.size()) + 1, segment.text,
                                 segment.colour, 0);
            if (!shown) {
                return shown << "\nrow " << row << ": \"" << screen.rowText(row) << "\"";
            }
            whole += segment.text;
        }
        const std::string rest = screen.rowText(row).substr(whole.size());
        if (rest.find_first_not_of(' ') != std::string::npos) {
            return ::testing::AssertionFailure()
                   << "row " << row << " goes on after \"" << whole << "\": \"" << rest << "\"";
        }
    }
    return RowsBlank(screen, static_cast<int>(rows.size()) + 1, ScreenRows);
}

// A Renegade installation with an action list in C:\RENEGADE\MISC\.
class ListTest : public ::testing::Test, protected MiscFiles {
protected:
    ListTest() : MiscFiles(install) {
        list.ListDir = ListDir;
        list.Files = MiscListFiles();
    }

    std::vector<std::string> names() const { return TableNames(list.Table); }

    Installation install;
    DosView dos = install.view();
    RecordingScreen screen{dos}; // what the store says
    TestConsole t;               // the commands' screen, where that is the point
    ActionList list;
};

} // namespace tovik::test
