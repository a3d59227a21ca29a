#pragma once

#include "state/program.h"
#include "store/action_list.h"
#include "support/installation.h"
#include "support/list_files.h"
#include "support/screen_checks.h"
#include "support/test_console.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

inline constexpr std::string_view SearchInstruction =
    "Enter partial search string or ? for a list. Press <ESC> to return.";

// A scheme in which every colour is told apart from the console's own 3, 11 and 15.
inline constexpr SchemeColors TestColors{
    {0x0E, 0x1C, 0x2A, 0x05, 0x4F, 0x5B, 0x61, 0x70, 0xCE, 0x09}};

inline void Fill(ActionTable& table, const std::vector<std::string>& names) {
    table.Count = static_cast<int>(names.size());
    for (int i = 1; i <= table.Count; ++i) {
        table.Names(i) = names[static_cast<std::size_t>(i - 1)];
    }
}

// A program on a scratch installation, configured for the later Renegade version.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        program.Config = Installation::Configured(2, 1);
        program.Colors = TestColors;
    }

    int run(const std::vector<DosKey>& keys, const std::function<void()>& body) {
        t.keys(keys);
        return t.run(body);
    }
    int cursorRow() { return t.console().cursorRow(); }
    int cursorCol() { return t.console().cursorCol(); }

    Installation install;
    TestConsole t;
    Program program{t.console(), install.view(), install.programFile().string()};
};

// A program whose action list lives in the installation's misc directory.
class ListProgramTest : public ProgramTest, protected MiscFiles {
protected:
    ListProgramTest() : MiscFiles(install) {
        program.List.ListDir = ListDir;
        program.List.Files = MiscListFiles();
    }

    std::vector<std::string> names() const { return TableNames(program.List.Table); }
};

} // namespace tovik::test
