// A scrolled line field of the editor form on a real terminal: what the terminal shows
// after each editing key equals the program's own screen, key for key. The terminal layer
// moves a scrolled row's cells with delete/insert-character instead of sending them again,
// so this is where a wrong shift would show.
#include "e2e/demo_install.h"
#include "platform/screen/ansi_screen.h"
#include "platform/screen/cp437.h"
#include "shell/run_program.h"
#include "state/program.h"
#include "support/test_console.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;
using test::Backspace;
using test::Ch;
using test::Ext;

// One step typed both into tmux and into the in-process program.
struct Step {
    std::vector<std::string> tmuxKeys; // empty: `text` is typed
    std::vector<DosKey> dosKeys;
    std::string text;
};

Step Text(std::string text) {
    return Step{{}, {}, std::move(text)};
}
Step Key(std::string tmuxKey, DosKey dosKey, int times = 1) {
    return Step{std::vector<std::string>(static_cast<std::size_t>(times), tmuxKey),
                std::vector<DosKey>(static_cast<std::size_t>(times), dosKey),
                {}};
}

// The glyph a cell of the program's screen stands for, as the terminal reports it.
std::string Glyph(std::uint8_t ch) {
    std::string out;
    AppendUtf8(out, cp437ToUnicode(ch));
    return out;
}

// A line of codes and text long enough to scroll the 77-column window many times over.
std::string LongLine() {
    std::string line;
    for (int i = 0; line.size() < 170; ++i) {
        line += "^" + std::to_string(i % 10) + "word" + std::to_string(i) + " |1" +
                std::to_string(i % 6) + "%S ";
    }
    return line.substr(0, 170);
}

// The program run in-process on its own copy of the demo with the keys of steps [0, count).
ScreenModel ModelScreen(const fs::path& dir, const std::vector<Step>& steps, std::size_t count) {
    test::TestConsole console;
    for (std::size_t i = 0; i < count; ++i) {
        if (steps[i].tmuxKeys.empty()) {
            console.type(steps[i].text);
        } else {
            console.keys(steps[i].dosKeys);
        }
    }
    Program program(console.console(), DosView(DriveTable({Drive{'C', dir, {}}}, 'C')),
                    (dir / "tovik").string());
    console.run([&] { RunProgram(program); });
    return console.screen();
}

std::string Differences(const Screen& shown, const ScreenModel& model, bool colours) {
    std::ostringstream out;
    int shownDifferences = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            const tovik::Cell want = model.cell(row, col);
            const Cell& got = shown.at(row, col);
            // Blanks by their glyph only: tmux's capture leaves out a row's trailing blanks,
            // colours and all, and a blank's foreground cannot be seen.
            const bool coloured = colours && want.ch != ' ';
            const bool same = got.glyph == Glyph(want.ch) &&
                              (!coloured || (got.fg == ansi::fromDos(attrForeground(want.attr)) &&
                                             got.bg == ansi::fromDos(attrBackground(want.attr))));
            if (!same && ++shownDifferences <= 10) {
                out << "row " << row << " col " << col << ": shows '" << got.glyph << "' " << got.fg
                    << "/" << got.bg << ", wanted '" << Glyph(want.ch) << "' "
                    << attrForeground(want.attr) << "/" << attrBackground(want.attr) << "\n";
            }
        }
    }
    return out.str();
}

std::vector<Step> EditingSteps() {
    return {
        Key("c", Ch('c')),
        Text("boop"),
        Key("Enter", test::Enter),
        Text(LongLine()),                   // scrolls left on every key past 77
        Key("Left", Ext(scan::Left), 5),    // within the window
        Text("XYZ"),                        // inserted: the cells to the right move
        Key("DC", Ext(scan::Del), 4),       // deleted: they move back
        Key("Home", Ext(scan::Home)),       // the window jumps
        Key("Right", Ext(scan::Right), 85), // scrolls left at the window's end
        Key("BSpace", Backspace, 6),        // a scrolled window pulls the text
        Key("Left", Ext(scan::Left), 80),   // scrolls right at the window's start
        Key("IC", Ext(scan::Ins)),          // overwrite
        Text("overwritten"),
        Key("End", Ext(scan::End)),
        Key("BSpace", Backspace, 3),
    };
}

struct Terminal {
    const char* name; // of the test
    const char* term;
    bool colours;
};

void PrintTo(const Terminal& terminal, std::ostream* os) {
    *os << terminal.term;
}

class FieldScrollE2e : public ::testing::TestWithParam<Terminal> {};

TEST_P(FieldScrollE2e, TheTerminalShowsWhatTheProgramDrewAfterEveryKey) {
    const Terminal& terminal = GetParam();
    const std::vector<Step> steps = EditingSteps();
    TmuxSession session;
    const fs::path shown = session.scratchDir() / "shown";
    const fs::path model = session.scratchDir() / "model";
    fs::create_directories(shown);
    fs::create_directories(model);
    InstallDemo(shown, DemoRecord());
    InstallDemo(model, DemoRecord());
    Launch launch = DemoLaunch(shown);
    launch.env["TERM"] = terminal.term;
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("after step " + std::to_string(i + 1));
        if (steps[i].tmuxKeys.empty()) {
            session.typeText(steps[i].text);
        } else {
            for (const auto& key : steps[i].tmuxKeys) {
                session.sendKey(key);
            }
        }
        ASSERT_TRUE(session.waitForIdle());
        const ScreenModel want = ModelScreen(model, steps, i + 1);
        const Screen got = session.screen();
        ASSERT_EQ(Differences(got, want, terminal.colours), "");
    }
    session.sendKey("Escape");
}

// Sixteen colours, without ich1 (xterm); the Linux console's eight colours with ich1;
// no colours and no hpa (vt220); no ich at all, so insert mode (putty, eight colours).
INSTANTIATE_TEST_SUITE_P(Terminals, FieldScrollE2e,
                         ::testing::Values(Terminal{"Tmux", "tmux-256color", true},
                                           Terminal{"Xterm", "xterm-256color", true},
                                           Terminal{"Linux", "linux", false},
                                           Terminal{"Vt220", "vt220", false},
                                           Terminal{"Putty", "putty", false},
                                           Terminal{"Screen", "screen", false}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tovik::e2e
