#pragma once

#include "platform/screen/screen_diff.h"
#include "platform/screen/screen_model.h"
#include "platform/screen/text_style.h"
#include "platform/terminal/terminal_codes.h"

#include <optional>
#include <string>

namespace tovik {

// The bytes that bring the terminal from the frame it shows to the next one, in the
// terminal's own codes: the changes the shared screen diff finds, by the shortest moves,
// with colours changed only where they differ, rows shifted by the terminal itself. It
// keeps where the terminal's cursor is and which attribute is set, so that one typed key
// costs a few bytes.
class FrameWriter {
public:
    using Codes = TerminalCodes;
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
    bool canShift() const;
    std::string select(const TextStyle& style);
    std::string moveTo(int y, int x) const;
    std::string steps(const std::string& one, const ParameterisedCode& counted, int count) const;
    void moved(int y, int x);
    std::string glyph(Cell cell, bool& lineDrawing) const;
    std::string putCell(int y, int x, Cell cell);
    bool written(int y, int x, Cell cell) const;
    std::string eraseRest(const ScreenModel& screen, int y, int x);
    std::string gapFill(int y, int x);
    std::string shiftRow(const ScreenModel& screen, int y, RowShift shift);
    std::string cursorLook(const Cursor& cursor);

    Codes codes_;
    Glyphs glyphs_ = Glyphs::Unicode;
    ColourDepth depth_ = ColourDepth::Sixteen;
    ShownScreen shown_;
    int y_ = -1; // from 0; -1 when not known
    int x_ = -1;
    std::optional<TextStyle> style_;
    bool acsOn_ = true; // or not known to be off
    std::optional<Cursor> look_;
};

} // namespace tovik
