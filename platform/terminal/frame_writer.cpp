#include "platform/terminal/frame_writer.h"

#include "platform/screen/cp437.h"
#include "platform/terminal/row_shift.h"
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <span>
#include <term.h>

namespace tovik {
namespace {

constexpr std::size_t index(int y, int x) {
    return static_cast<std::size_t>(y * ScreenCols + x);
}

std::string repeated(const std::string& one, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += one;
    }
    return out;
}

// The shorter of a counted move and `count` single steps; empty when neither exists.
std::string steps(const std::string& one, const char* counted, int count) {
    std::string many = terminfo::parameterised(counted, count);
    if (one.empty()) {
        return many;
    }
    std::string singles = repeated(one, count);
    return many.empty() || singles.size() <= many.size() ? singles : many;
}

void keepShorter(std::string& best, bool& found, std::string candidate) {
    if (!found || candidate.size() < best.size()) {
        best = std::move(candidate);
        found = true;
    }
}

} // namespace

FrameWriter::Codes FrameWriter::Codes::ofTerminal() {
    Codes c;
    c.cuf1 = terminfo::plain("cuf1");
    c.cub1 = terminfo::plain("cub1");
    c.cud1 = terminfo::plain("cud1");
    c.cuu1 = terminfo::plain("cuu1");
    // Only the DEC forms are known to keep the attribute along with the place.
    if (terminfo::plain("sc") == "\x1b"
                                 "7" &&
        terminfo::plain("rc") == "\x1b"
                                 "8") {
        c.sc = "\x1b"
               "7";
        c.rc = "\x1b"
               "8";
    }
    c.sgr0 = terminfo::plain("sgr0");
    c.bold = terminfo::plain("bold");
    c.blink = terminfo::plain("blink");
    c.rev = terminfo::plain("rev");
    c.smul = terminfo::plain("smul");
    c.smacs = terminfo::plain("smacs");
    c.rmacs = terminfo::plain("rmacs");
    if (const char* acsc = terminfo::capability("acsc")) {
        for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
            const auto letter = static_cast<unsigned char>(p[0]);
            if (letter < c.acs.size()) {
                c.acs[letter] = p[1];
            }
        }
    }
    c.dch1 = terminfo::oneCharacter("dch1", "dch");
    c.ich1 = terminfo::oneCharacter("ich1", "ich");
    // Erasing fills with the set background only where the entry says so (bce).
    if (tigetflag(const_cast<char*>("bce")) > 0) {
        c.el = terminfo::plain("el");
    }
    c.autoMargins = tigetflag(const_cast<char*>("am")) > 0;
    c.eatsNewline = tigetflag(const_cast<char*>("xenl")) > 0;
    c.civis = terminfo::plain("civis");
    c.cnorm = terminfo::plain("cnorm");
    c.cvvis = terminfo::plain("cvvis");
    c.shapeBlock = terminfo::parameterised("Ss", 1);
    c.shapeBar = terminfo::parameterised("Ss", 3);
    return c;
}

FrameWriter::FrameWriter(Codes codes, Glyphs glyphs, ColourDepth depth)
    : codes_(std::move(codes)), glyphs_(glyphs), depth_(depth) {}

void FrameWriter::forget() {
    valid_ = false;
    y_ = -1;
    x_ = -1;
    style_.reset();
    acsOn_ = false;
    look_.reset();
}

FrameWriter::Style FrameWriter::styleOf(std::uint8_t attr) const {
    Style s;
    s.blink = attrBlink(attr);
    if (depth_ == ColourDepth::None) {
        s.reverse = (attr & 0x77) == 0x70;
        s.underline = !s.reverse && (attr & 0x07) == 0x01;
        s.bold = (attr & 0x08) != 0;
        return s;
    }
    const int fg = attrForeground(attr);
    if (depth_ == ColourDepth::Sixteen) {
        s.fg = DosToAnsiColour(fg);
    } else {
        s.fg = DosToAnsiColour(fg & 7);
        s.bold = (fg & 8) != 0;
    }
    s.bg = DosToAnsiColour(attrBackground(attr));
    return s;
}

std::string FrameWriter::select(const Style& want) {
    if (style_ && *style_ == want) {
        return {};
    }
    std::string out;
    const bool lost = !style_ || (style_->bold && !want.bold) || (style_->blink && !want.blink) ||
                      (style_->reverse && !want.reverse) || (style_->underline && !want.underline);
    Style from = style_.value_or(Style{});
    if (lost) {
        // sgr0 ends the line-drawing set on most entries; where it does not, rmacs does.
        if (acsOn_ && codes_.sgr0.find(codes_.rmacs) == std::string::npos) {
            out += codes_.rmacs;
        }
        out += codes_.sgr0;
        acsOn_ = false;
        from = Style{};
    }
    if (want.fg >= 0 && (lost || from.fg != want.fg)) {
        out += terminfo::parameterised("setaf", want.fg);
    }
    if (want.bg >= 0 && (lost || from.bg != want.bg)) {
        out += terminfo::parameterised("setab", want.bg);
    }
    if (want.bold && !from.bold) {
        out += codes_.bold;
    }
    if (want.blink && !from.blink) {
        out += codes_.blink;
    }
    if (want.reverse && !from.reverse) {
        out += codes_.rev;
    }
    if (want.underline && !from.underline) {
        out += codes_.smul;
    }
    style_ = want;
    return out;
}

std::string FrameWriter::moveTo(int y, int x) const {
    if (y == y_ && x == x_) {
        return {};
    }
    std::string best = terminfo::parameterised("cup", y, x);
    bool found = !best.empty();
    if (y_ < 0 || x_ < 0) {
        return best;
    }
    // The rows first, then the columns, each by its shortest form.
    std::string vertical;
    if (y > y_) {
        vertical = steps(codes_.cud1, "cud", y - y_);
    } else if (y < y_) {
        vertical = steps(codes_.cuu1, "cuu", y_ - y);
    }
    if (y != y_ && vertical.empty()) {
        return best;
    }
    std::string horizontal;
    bool across = x == x_;
    if (x > x_) {
        if (auto right = steps(codes_.cuf1, "cuf", x - x_); !right.empty()) {
            keepShorter(horizontal, across, std::move(right));
        }
    } else if (x < x_) {
        if (auto left = steps(codes_.cub1, "cub", x_ - x); !left.empty()) {
            keepShorter(horizontal, across, std::move(left));
        }
    }
    if (x != x_) {
        if (auto column = terminfo::parameterised("hpa", x); !column.empty()) {
            keepShorter(horizontal, across, std::move(column));
        }
    }
    if (across) {
        keepShorter(best, found, vertical + horizontal);
    }
    return best;
}

void FrameWriter::moved(int y, int x) {
    y_ = y;
    x_ = x;
}

std::string FrameWriter::glyph(Cell cell, bool& lineDrawing) const {
    lineDrawing = false;
    std::string out;
    if (depth_ == ColourDepth::None && (cell.attr & 0x77) == 0) {
        return " "; // invisible on a monochrome adapter
    }
    switch (glyphs_) {
    case Glyphs::Unicode:
        AppendUtf8(out, cell.ch == 0 ? U' ' : cp437ToUnicode(cell.ch));
        return out;
    case Glyphs::LineDrawing:
        if (const char letter = cp437ToLineDrawing(cell.ch); letter != 0) {
            const char mapped = codes_.acs[static_cast<unsigned char>(letter)];
            if (mapped != 0 && !codes_.smacs.empty()) {
                lineDrawing = true;
                return std::string(1, mapped);
            }
        }
        break;
    case Glyphs::Ascii:
        break;
    }
    return std::string(1, cell.ch == 0 ? ' ' : cp437ToAscii(cell.ch));
}

std::string FrameWriter::putCell(int y, int x, Cell cell) {
    std::string out = moveTo(y, x);
    moved(y, x);
    out += select(styleOf(cell.attr));
    bool lineDrawing = false;
    const std::string text = glyph(cell, lineDrawing);
    if (lineDrawing != acsOn_) {
        out += lineDrawing ? codes_.smacs : codes_.rmacs;
        acsOn_ = lineDrawing;
    }
    out += text;
    shown_[index(y, x)] = cell;
    stale_.reset(index(y, x));
    if (x + 1 < ScreenCols) {
        moved(y, x + 1);
    } else {
        moved(-1, -1); // at the margin the terminals differ
    }
    return out;
}

// A row that ends in blanks of one colour, several of them changed (a note or a message
// taken away), is cleared to its end with one code instead of a blank per cell. Empty when
// that does not pay or cannot be done.
std::string FrameWriter::eraseRest(const ScreenModel& screen, int y, int x) {
    if (codes_.el.empty()) {
        return {};
    }
    const Cell first = screen.cell(y + 1, x + 1);
    const Style style = styleOf(first.attr);
    if (style.reverse || style.underline) {
        return {}; // a blank in these looks otherwise than an erased cell
    }
    int changed = 0;
    for (int col = x; col < ScreenCols; ++col) {
        const Cell cell = screen.cell(y + 1, col + 1);
        if ((cell.ch != ' ' && cell.ch != 0) || cell.attr != first.attr) {
            return {};
        }
        const std::size_t at = index(y, col);
        changed += shown_[at] == cell && !stale_.test(at) ? 0 : 1;
    }
    if (changed * 1 <= static_cast<int>(codes_.el.size())) {
        return {};
    }
    std::string out = moveTo(y, x);
    moved(y, x);
    out += select(style);
    out += codes_.el;
    for (int col = x; col < ScreenCols; ++col) {
        shown_[index(y, col)] = screen.cell(y + 1, col + 1);
        stale_.reset(index(y, col));
    }
    return out;
}

// Rows whose cells moved one column sideways (a scrolled line field) are shifted on the
// terminal with delete and insert character, so that only the new cell is sent.
std::string FrameWriter::shiftRows(const ScreenModel& screen) {
    if (codes_.dch1.empty() || codes_.ich1.empty()) {
        return {};
    }
    std::string out;
    std::array<Cell, ScreenCols> wanted{};
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenCols; ++x) {
            wanted[static_cast<std::size_t>(x)] = screen.cell(y + 1, x + 1);
        }
        const auto row = std::span<Cell>(shown_).subspan(index(y, 0), ScreenCols);
        const auto shift = FindRowShift(row, wanted);
        if (!shift) {
            continue;
        }
        out += moveTo(y, shift->deleteCol - 1);
        out += codes_.dch1;
        moved(y, shift->deleteCol - 1);
        out += moveTo(y, shift->insertCol - 1);
        out += codes_.ich1;
        moved(y, shift->insertCol - 1);
        ApplyRowShift(row, *shift, Cell{});
        stale_.set(index(y, shift->insertCol - 1)); // a blank in whatever colour is set
    }
    return out;
}

std::string FrameWriter::cursorLook(const Cursor& cursor) {
    if (look_ && look_->visible == cursor.visible &&
        (!cursor.visible || look_->block == cursor.block)) {
        return {};
    }
    look_ = cursor;
    if (!cursor.visible) {
        return codes_.civis;
    }
    // cnorm undoes civis; cvvis is only an emphasis on top of it, and many terminals lack it.
    std::string out = codes_.cnorm;
    if (!codes_.shapeBlock.empty() && !codes_.shapeBar.empty()) {
        out += cursor.block ? codes_.shapeBlock : codes_.shapeBar;
    } else if (cursor.block) {
        out += codes_.cvvis;
    }
    return out;
}

std::string FrameWriter::normalCursor() {
    look_.reset();
    return codes_.cnorm;
}

std::string FrameWriter::frame(const ScreenModel& screen, const Cursor& cursor) {
    std::string out;
    const int cursorY = cursor.row - 1;
    const int cursorX = cursor.col - 1;
    if (!valid_) {
        // Every cell is sent, so whatever the terminal showed goes.
        stale_.set();
        valid_ = true;
    } else {
        out += shiftRows(screen);
    }
    // Where the cursor is to end if it stands right after the first change (a typed
    // character): the place, and the attribute that DECSC keeps with it, are saved there and
    // got back for 4 bytes after the other changes.
    std::optional<std::size_t> savedAt;
    std::optional<Style> savedStyle;
    bool savedAcs = false;
    bool changedAny = false;
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenCols; ++x) {
            const Cell cell = screen.cell(y + 1, x + 1);
            const std::size_t at = index(y, x);
            if (shown_[at] == cell && !stale_.test(at)) {
                continue;
            }
            if (y == ScreenRows - 1 && x == ScreenCols - 1 && codes_.autoMargins &&
                !codes_.eatsNewline) {
                continue; // the last cell would scroll the screen
            }
            if (std::string erased = eraseRest(screen, y, x); !erased.empty()) {
                out += erased;
                changedAny = true;
                break; // the rest of the row is done
            }
            // A short gap of unchanged cells may cost less to write again than to skip.
            // The gap's cells are as shown, so writing them changes only where the cursor is
            // and what is set; that is put back when the move is shorter.
            if (y == y_ && x_ >= 0 && x > x_ && x - x_ <= 3) {
                const std::size_t move = moveTo(y, x).size();
                const int fromX = x_;
                const std::optional<Style> fromStyle = style_;
                const bool fromAcs = acsOn_;
                std::string bytes;
                for (int gap = fromX; gap < x; ++gap) {
                    bytes += putCell(y, gap, shown_[index(y, gap)]);
                }
                if (bytes.size() < move) {
                    out += bytes;
                } else {
                    moved(y, fromX);
                    style_ = fromStyle;
                    acsOn_ = fromAcs;
                }
            }
            out += putCell(y, x, cell);
            if (!changedAny && !codes_.sc.empty() && y == cursorY && x + 1 == cursorX) {
                savedAt = out.size();
                out += codes_.sc;
                savedStyle = style_;
                savedAcs = acsOn_;
            }
            changedAny = true;
        }
    }
    if (savedAt) {
        if (moveTo(cursorY, cursorX).size() > codes_.rc.size()) {
            out += codes_.rc;
            moved(cursorY, cursorX);
            style_ = savedStyle;
            acsOn_ = savedAcs;
        } else {
            out.erase(*savedAt, codes_.sc.size());
        }
    }
    out += moveTo(cursorY, cursorX);
    moved(cursorY, cursorX);
    out += cursorLook(Cursor{cursor.row, cursor.col, cursor.visible, cursor.block});
    return out;
}

} // namespace tovik
