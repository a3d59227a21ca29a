#pragma once

#include "store/action_list.h"
#include "support/installation.h"
#include "support/screen_checks.h"
#include "support/test_console.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::testing {

inline constexpr std::string_view KeyPrompt = "Press the <ANY> key if you can find it ...";
inline constexpr std::string_view ListDir = "C:\\RENEGADE\\MISC\\";

// One record as the file holds it.
inline std::string Record(const std::string& name, const std::array<std::string, 4>& lines) {
    std::string bytes = name + "\r\n";
    for (const auto& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}
inline std::string Record(const std::string& name) {
    return Record(name, {name + " one", name + " two", name + " three", name + " four"});
}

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
class ListTest : public ::testing::Test {
protected:
    ListTest() {
        list.ListDir = ListDir;
        list.Files =
            ListFiles{std::string(ListDir) + "ACTIONS.TMP", std::string(ListDir) + "ACTIONS.BAK",
                      std::string(ListDir) + "ACTIONS.LST"};
    }

    std::filesystem::path hostPath(std::string_view name) const {
        return install.onC("RENEGADE/MISC/" + std::string(name));
    }
    // Writes the file, or removes it for none.
    void put(std::string_view name, const std::optional<std::string>& bytes) const {
        if (bytes) {
            install.tree.file("c/RENEGADE/MISC/" + std::string(name), *bytes);
        } else {
            std::filesystem::remove(hostPath(name));
        }
    }
    std::optional<std::string> contents(std::string_view name) const {
        const auto path = hostPath(name);
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        return ReadText(path);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (int slot = 1; slot <= list.Table.Count; ++slot) {
            names.push_back(list.Table.Names(slot));
        }
        return names;
    }

    Installation install;
    DosView dos = install.view();
    TestConsole t;
    ActionList list;
};

} // namespace tovik::testing
