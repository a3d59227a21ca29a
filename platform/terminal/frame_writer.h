#pragma once

#include "platform/screen/ansi_screen.h"
#include "platform/screen/screen_model.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

// The bytes that bring the terminal from the frame it shows to the next one, in the
// terminal's own codes: only the cells that changed, by the shortest moves, with colours
// changed only where they differ. It keeps what the terminal shows, where its cursor is
// and which attribute is set, so that one typed key costs a few bytes.
class FrameWriter {
public:
    struct Codes {
        // The parameterised moves (cup, hpa, vpa, cuf, cub, cud, cuu) and colours (setaf,
        // setab) are filled in from the entry at each use.
        std::string cuf1, cub1, cud1, cuu1;
        std::string sc, rc; // DECSC and DECRC, which keep the attribute too; else empty
        std::string sgr0, bold, blink, rev, smul;
        std::string smacs, rmacs;
        std::array<char, 128> acs{}; // the terminal's character for each line-drawing letter
        std::string dch1, ich1;
        std::string el; // erase to the end of the line, used only with bce
        bool autoMargins = true;
        bool eatsNewline = true; // xenl: the cursor waits at the right margin
        std::string civis, cnorm, cvvis, shapeBlock, shapeBar;

        static Codes ofTerminal(); // once the terminal's entry is loaded
    };
    enum class Glyphs { Unicode, LineDrawing, Ascii };

    FrameWriter() = default;
    FrameWriter(Codes codes, Glyphs glyphs, ColourDepth depth);

    struct Cursor {
        int row = 1;
        int col = 1;
        bool visible = true;
        bool block = false;
    };

    // What to send for `screen` with the cursor at `cursor`; every cell when the terminal's
    // state is not known.
    std::string frame(const ScreenModel& screen, const Cursor& cursor);

    // Somebody else drew on the terminal: the next frame paints everything.
    void forget();

    // Sets the cursor's look as the next frame would; for the end of the session.
    std::string normalCursor();

private:
    struct Style {
        int fg = -1; // terminal colour, or -1 for none (monochrome)
        int bg = -1;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool underline = false;
        friend bool operator==(const Style&, const Style&) = default;
    };
    Style styleOf(std::uint8_t attr) const;
    std::string select(const Style& style);
    std::string moveTo(int y, int x) const;
    void moved(int y, int x);
    std::string glyph(Cell cell, bool& lineDrawing) const;
    std::string putCell(int y, int x, Cell cell);
    std::string eraseRest(const ScreenModel& screen, int y, int x);
    std::string shiftRows(const ScreenModel& screen);
    std::string cursorLook(const Cursor& cursor);

    Codes codes_;
    Glyphs glyphs_ = Glyphs::Unicode;
    ColourDepth depth_ = ColourDepth::Sixteen;
    std::array<Cell, ScreenRows * ScreenCols> shown_{};
    std::bitset<ScreenRows * ScreenCols> stale_;
    bool valid_ = false;
    int y_ = -1; // from 0; -1 when not known
    int x_ = -1;
    std::optional<Style> style_;
    bool acsOn_ = false;
    std::optional<Cursor> look_;
};

} // namespace tovik
