#include "platform/screen/cp437.h"
#include "platform/terminal/frame_writer.h"
#include "terminal_emulation.h"

#include <algorithm>
#include <curses.h>
#include <gtest/gtest.h>
#include <string>
#include <term.h>

namespace tovik {
namespace {

// The writer on tmux's entry, after a first frame of the screen.
class FrameWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        ASSERT_EQ(setupterm(const_cast<char*>("tmux-256color"), -1, &status), OK);
        writer = FrameWriter(FrameWriter::Codes::ofTerminal(), FrameWriter::Glyphs::Unicode,
                             ColourDepth::Sixteen);
        screen.setCell(7, 1, Cell{'[', 0x03});
        first = writer.frame(screen, cursorAt(7, 2));
    }
    void TearDown() override { del_curterm(cur_term); }

    static FrameWriter::Cursor cursorAt(int row, int col) {
        return FrameWriter::Cursor{row, col, true, false};
    }

    FrameWriter writer;
    ScreenModel screen;
    std::string first;
};

TEST_F(FrameWriterTest, TheSameFrameAgainSendsNothing) {
    EXPECT_NE(first.find('['), std::string::npos);
    EXPECT_EQ(writer.frame(screen, cursorAt(7, 2)), "");
}

TEST_F(FrameWriterTest, ATypedKeyWithItsPreviewCostsItsCellsAndTheWayBack) {
    screen.setCell(7, 2, Cell{'o', 0x0F});
    screen.setCell(16, 1, Cell{'o', 0x0B});
    const std::string sent = writer.frame(screen, cursorAt(7, 3));
    // The character, DECSC, the way down, the preview's colour and character, DECRC.
    EXPECT_EQ(sent, "\x1b[97mo\x1b"
                    "7\x1b[9B\r\x1b[96mo\x1b"
                    "8");
    // The attribute DECRC brought back is the field's: the next key needs no colour.
    screen.setCell(7, 3, Cell{'k', 0x0F});
    EXPECT_EQ(writer.frame(screen, cursorAt(7, 4)), "k");
}

TEST_F(FrameWriterTest, ANoteTakenAwayIsErasedToTheRowsEnd) {
    // xterm's entry has bce (tmux's has not): erasing fills with the set background.
    del_curterm(cur_term);
    int status = 0;
    ASSERT_EQ(setupterm(const_cast<char*>("xterm-256color"), -1, &status), OK);
    writer = FrameWriter(FrameWriter::Codes::ofTerminal(), FrameWriter::Glyphs::Unicode,
                         ColourDepth::Sixteen);
    writer.frame(screen, cursorAt(7, 2));
    const std::string note = "Renegade drops the % of \"%\".";
    for (int col = 1; col <= 80; ++col) {
        screen.setCell(17, col, Cell{' ', 0x03}); // the form's rows are blanks of its colour
    }
    for (std::size_t i = 0; i < note.size(); ++i) {
        screen.setCell(17, static_cast<int>(i) + 1, Cell{static_cast<std::uint8_t>(note[i]), 0x03});
    }
    writer.frame(screen, cursorAt(7, 2));
    for (std::size_t i = 0; i < note.size(); ++i) {
        screen.setCell(17, static_cast<int>(i) + 1, Cell{' ', 0x03});
    }
    // One el in the blanks' colour, not a blank per cell.
    EXPECT_EQ(writer.frame(screen, cursorAt(7, 2)), "\x1b[10B\b\x1b[K\x1b[7;2H");
    EXPECT_EQ(writer.frame(screen, cursorAt(7, 2)), "") << "the terminal's rows are known";

    // Blanks in another colour than the rest of the row are written as they are.
    screen.setCell(17, 80, Cell{' ', 0x13});
    screen.setCell(17, 3, Cell{' ', 0x13});
    const std::string sent = writer.frame(screen, cursorAt(7, 2));
    EXPECT_EQ(sent.find("\x1b[K"), std::string::npos) << sent;
}

int expansions = 0;

TEST(ParameterisedCode, WorksEachValueOutOnceAndRefusesOthers) {
    expansions = 0;
    const ParameterisedCode cup(
        "cup",
        [](const std::string& code, int row, int col) {
            ++expansions;
            return code + std::to_string(row) + "," + std::to_string(col);
        },
        ScreenRows, ScreenCols);
    EXPECT_EQ(cup(3, 79), "cup3,79");
    EXPECT_EQ(cup(3, 79), "cup3,79");
    EXPECT_EQ(cup(0, 0), "cup0,0");
    EXPECT_EQ(expansions, 2);
    EXPECT_EQ(cup(ScreenRows, 0), "");
    EXPECT_EQ(cup(0, -1), "");
    EXPECT_EQ(ParameterisedCode()(1), "") << "the entry lacks it";
    EXPECT_EQ(expansions, 2);
}

TEST_F(FrameWriterTest, AForgottenTerminalIsPaintedWhole) {
    writer.forget();
    const std::string again = writer.frame(screen, cursorAt(7, 2));
    EXPECT_GT(again.size(), 2000u);
}

} // namespace
} // namespace tovik

namespace tovik {
namespace {

struct Entry {
    const char* term;
    ColourDepth depth;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << entry.term;
}

// A line field as the editor form has it: a 77-column window on row 7 that follows the
// cursor, the whole line rendered on row 16 (the preview), a note on row 18 now and then.
class FormScreen {
public:
    static constexpr int Window = 77;

    void type(char c) {
        text_.insert(cursor_, 1, c);
        ++cursor_;
    }
    void erase() { text_.erase(cursor_, 1); }
    void home() { cursor_ = 0; }
    void end() { cursor_ = text_.size(); }
    void left() { cursor_ -= cursor_ > 0 ? 1 : 0; }
    void note(bool shown) { note_ = shown; }

    ScreenModel screen() {
        if (cursor_ < start_) {
            start_ = cursor_;
        } else if (cursor_ >= start_ + Window) {
            start_ = cursor_ - Window + 1;
        }
        ScreenModel screen;
        for (int col = 1; col <= ScreenCols; ++col) {
            screen.setCell(18, col, Cell{' ', 0x03});
        }
        put(screen, 1, 1, "EDIT: [HUG]", 0x1E);
        screen.setCell(7, 1, Cell{'[', 0x03});
        put(screen, 7, 2, text_.substr(start_, Window), 0x0F);
        // The preview in two colours, and the black of an unused cell on a mono display.
        for (std::size_t i = 0; i < text_.size() && i < ScreenCols; ++i) {
            const std::uint8_t attr = text_[i] == '^' ? 0x0B : i % 7 == 0 ? 0x00 : 0x03;
            screen.setCell(16, static_cast<int>(i) + 1,
                           Cell{static_cast<std::uint8_t>(text_[i]), attr});
        }
        if (note_) {
            put(screen, 18, 1, "Renegade drops the % of \"%\".", 0x03);
            screen.setCell(18, 40, Cell{0xC4, 0x70}); // a line-drawing cell in reverse
        }
        return screen;
    }
    FrameWriter::Cursor cursor() const {
        return {7, 2 + static_cast<int>(cursor_ - start_), true, false};
    }

private:
    static void put(ScreenModel& screen, int row, int col, const std::string& text,
                    std::uint8_t attr) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            screen.setCell(row, col + static_cast<int>(i),
                           Cell{static_cast<std::uint8_t>(text[i]), attr});
        }
    }

    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t start_ = 0;
    bool note_ = false;
};

// Where the emulated terminal shows otherwise than `screen`; empty when it is the same.
std::string Mismatch(const test::TerminalEmulation& terminal, const ScreenModel& screen,
                     ColourDepth depth) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            const Cell want = screen.cell(row, col);
            const test::EmulatedCell& got = terminal.at(row, col);
            const bool invisible = Invisible(want.attr, depth);
            const char32_t glyph = invisible || want.ch == 0 ? U' ' : cp437ToUnicode(want.ch);
            TextStyle style = StyleOf(want.attr, depth);
            TextStyle shown = got.style;
            if (depth == ColourDepth::None) {
                shown.fg = shown.bg = -1;
            }
            if (glyph == U' ') {
                style.fg = shown.fg; // a blank's foreground cannot be seen
                style.bold = shown.bold;
                style.blink = shown.blink;
            }
            if (got.glyph != glyph || !(shown == style)) {
                return "row " + std::to_string(row) + " col " + std::to_string(col);
            }
        }
    }
    return {};
}

class FrameWriterOnEntry : public ::testing::TestWithParam<Entry> {
protected:
    void SetUp() override {
        int status = 0;
        ASSERT_EQ(setupterm(const_cast<char*>(GetParam().term), -1, &status), OK);
        writer = FrameWriter(FrameWriter::Codes::ofTerminal(), FrameWriter::Glyphs::Unicode,
                             GetParam().depth);
    }
    void TearDown() override { del_curterm(cur_term); }

    // Sends the form's next frame; the terminal must then show it, the cursor in its place and
    // insert mode off, as it must be while a key is awaited.
    ::testing::AssertionResult show(const std::string& step) {
        const ScreenModel screen = form.screen();
        const FrameWriter::Cursor cursor = form.cursor();
        if (!terminal.feed(writer.frame(screen, cursor))) {
            return ::testing::AssertionFailure() << step << ": " << terminal.error();
        }
        if (const std::string where = Mismatch(terminal, screen, GetParam().depth);
            !where.empty()) {
            return ::testing::AssertionFailure() << step << ": differs at " << where;
        }
        if (terminal.row() != cursor.row || terminal.col() != cursor.col) {
            return ::testing::AssertionFailure()
                   << step << ": the cursor at " << terminal.row() << "," << terminal.col();
        }
        if (terminal.insertMode()) {
            return ::testing::AssertionFailure() << step << ": insert mode left on";
        }
        return ::testing::AssertionSuccess();
    }

    FrameWriter writer;
    test::TerminalEmulation terminal;
    FormScreen form;
};

TEST_P(FrameWriterOnEntry, TheTerminalShowsEveryFrameOfAnEditedField) {
    ASSERT_TRUE(show("the first frame"));
    const std::string line = "^3You give ^4%R^3 a warm hug. |11%S|03 smiles at %H! "
                             "^3You give ^4%R^3 a warm hug. |11%S|03 smiles at %H! "
                             "^3You give ^4%R^3 a warm";
    for (std::size_t i = 0; i < line.size(); ++i) {
        form.type(line[i]);
        form.note(line[i] == '%');
        ASSERT_TRUE(show("key " + std::to_string(i + 1)));
    }
    form.home();
    ASSERT_TRUE(show("home"));
    for (int i = 0; i < 5; ++i) {
        form.type('x'); // the window's cells move right
        ASSERT_TRUE(show("inserted " + std::to_string(i + 1)));
    }
    for (int i = 0; i < 3; ++i) {
        form.erase(); // and back
        ASSERT_TRUE(show("deleted " + std::to_string(i + 1)));
    }
    form.end();
    ASSERT_TRUE(show("end"));
    for (int i = 0; i < 40; ++i) {
        form.left(); // the window scrolls right at its start
        ASSERT_TRUE(show("left " + std::to_string(i + 1)));
    }
    writer.forget();
    test::TerminalEmulation fresh;
    terminal = fresh;
    ASSERT_TRUE(show("all painted again"));
}

const Entry Entries[] = {
    {"tmux-256color", ColourDepth::Sixteen},
    {"xterm-256color", ColourDepth::Sixteen},
    {"screen", ColourDepth::Eight},
    {"putty", ColourDepth::Eight},
    {"vt220", ColourDepth::None},
    {"linux", ColourDepth::Eight},
};

INSTANTIATE_TEST_SUITE_P(Entries, FrameWriterOnEntry, ::testing::ValuesIn(Entries),
                         [](const ::testing::TestParamInfo<Entry>& test) {
                             std::string name = test.param.term;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace tovik
