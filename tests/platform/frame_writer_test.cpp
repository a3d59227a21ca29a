#include "platform/terminal/frame_writer.h"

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

TEST_F(FrameWriterTest, AForgottenTerminalIsPaintedWhole) {
    writer.forget();
    const std::string again = writer.frame(screen, cursorAt(7, 2));
    EXPECT_GT(again.size(), 2000u);
}

} // namespace
} // namespace tovik
