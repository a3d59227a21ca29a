#include "platform/terminal/frame_writer.h"

#include "platform/screen/ansi_screen.h"
#include "platform/screen/cp437.h"

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace tovik {
namespace {

std::string repeated(const std::string& one, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += one;
    }
    return out;
}

void keepShorter(std::string& best, bool& found, std::string candidate) {
    if (!found || candidate.size() < best.size()) {
        best = std::move(candidate);
        found = true;
    }
}

// The parameters of a select graphic rendition sequence (CSI ... m), "0" for CSI m; none
// for any other code.
std::optional<std::string> sgrParameters(const std::string& code) {
    if (code.size() < 3 || code.compare(0, 2, "\x1b[") != 0 || code.back() != 'm') {
        return std::nullopt;
    }
    std::string params = code.substr(2, code.size() - 3);
    for (const char c : params) {
        if ((c < '0' || c > '9') && c != ';') {
            return std::nullopt;
        }
    }
    return params.empty() ? "0" : params;
}

// The codes in a row, with SGR sequences next to each other sent as one: every terminal
// that takes them one by one takes their parameters together.
std::string joinedSgr(const std::vector<std::string>& codes) {
    std::string out;
    std::string pending;
    std::string lone; // the one sequence pending, as the entry spells it
    int count = 0;
    const auto flush = [&] {
        if (count == 1) {
            out += lone;
        } else if (count > 1) {
            out += "\x1b[" + pending + "m";
        }
        pending.clear();
        count = 0;
    };
    for (const std::string& code : codes) {
        // A reset's own leading or trailing character set switch stays where it is.
        const std::size_t csi = code.find("\x1b[");
        const std::size_t end = csi == std::string::npos ? csi : code.find('m', csi);
        const auto params = end == std::string::npos
                                ? std::nullopt
                                : sgrParameters(code.substr(csi, end - csi + 1));
        if (!params) {
            flush();
            out += code;
            continue;
        }
        if (csi > 0) {
            flush();
            out += code.substr(0, csi);
        }
        pending += (pending.empty() ? "" : ";") + *params;
        lone = code.substr(csi, end - csi + 1);
        ++count;
        if (end + 1 < code.size()) {
            flush();
            out += code.substr(end + 1);
        }
    }
    flush();
    return out;
}

bool isBlank(Cell cell) {
    return cell.ch == ' ' || cell.ch == 0;
}

} // namespace

FrameWriter::FrameWriter(Codes codes, Glyphs glyphs, ColourDepth depth)
    : codes_(std::move(codes)), glyphs_(glyphs), depth_(depth) {}

void FrameWriter::forget() {
    shown_.forget();
    y_ = -1;
    x_ = -1;
    style_.reset();
    acsOn_ = true; // for all we know: the first reset ends it
    look_.reset();
}

bool FrameWriter::canShift() const {
    return !codes_.dch1.empty() &&
           (!codes_.ich1.empty() || (!codes_.smir.empty() && !codes_.rmir.empty()));
}

std::string FrameWriter::select(const TextStyle& want) {
    if (style_ && *style_ == want) {
        return {};
    }
    std::vector<std::string> out;
    const bool lost = !style_ || (style_->bold && !want.bold) || (style_->blink && !want.blink) ||
                      (style_->reverse && !want.reverse) || (style_->underline && !want.underline);
    TextStyle from = style_.value_or(TextStyle{});
    if (lost) {
        out.push_back(codes_.sgr0);
        std::string& reset = out.back();
        const std::size_t rmacs =
            codes_.rmacs.empty() ? std::string::npos : reset.find(codes_.rmacs);
        if (!acsOn_ && rmacs != std::string::npos) {
            reset.erase(rmacs, codes_.rmacs.size()); // the normal set is on already
        } else if (acsOn_ && rmacs == std::string::npos) {
            out.push_back(codes_.rmacs); // sgr0 ends the line-drawing set on most entries
        }
        acsOn_ = false;
        from = TextStyle{};
    }
    if (want.fg >= 0 && (lost || from.fg != want.fg)) {
        out.push_back(codes_.setaf(want.fg));
    }
    if (want.bg >= 0 && (lost || from.bg != want.bg)) {
        out.push_back(codes_.setab(want.bg));
    }
    for (const auto& [on, was, code] : {std::tuple{want.bold, from.bold, &codes_.bold},
                                        std::tuple{want.blink, from.blink, &codes_.blink},
                                        std::tuple{want.reverse, from.reverse, &codes_.rev},
                                        std::tuple{want.underline, from.underline, &codes_.smul}}) {
        if (on && !was) {
            out.push_back(*code);
        }
    }
    style_ = want;
    return joinedSgr(out);
}

// The shorter of a counted move and `count` single steps; empty when neither exists.
std::string FrameWriter::steps(const std::string& one, const ParameterisedCode& counted,
                               int count) const {
    const std::string& many = counted(count);
    if (one.empty()) {
        return many;
    }
    std::string singles = repeated(one, count);
    return many.empty() || singles.size() <= many.size() ? singles : many;
}

std::string FrameWriter::moveTo(int y, int x) const {
    if (y == y_ && x == x_) {
        return {};
    }
    std::string best = codes_.cup(y, x);
    bool found = !best.empty();
    if (y_ < 0 || x_ < 0) {
        return best;
    }
    // The rows first, then the columns, each by its shortest form.
    std::string vertical;
    if (y > y_) {
        vertical = steps(codes_.cud1, codes_.cud, y - y_);
    } else if (y < y_) {
        vertical = steps(codes_.cuu1, codes_.cuu, y_ - y);
    }
    if (y != y_ && vertical.empty()) {
        if (const std::string& row = codes_.vpa(y); !row.empty()) {
            vertical = row;
        } else {
            return best;
        }
    }
    std::string horizontal;
    bool across = x == x_;
    if (x > x_) {
        if (auto right = steps(codes_.cuf1, codes_.cuf, x - x_); !right.empty()) {
            keepShorter(horizontal, across, std::move(right));
        }
    } else if (x < x_) {
        if (auto left = steps(codes_.cub1, codes_.cub, x_ - x); !left.empty()) {
            keepShorter(horizontal, across, std::move(left));
        }
    }
    if (x != x_) {
        if (const std::string& column = codes_.hpa(x); !column.empty()) {
            keepShorter(horizontal, across, column);
        }
        if (!codes_.cr.empty() && x < x_) {
            // Back to the row's start, then on: shorter than a long way left.
            if (x == 0) {
                keepShorter(horizontal, across, codes_.cr);
            } else if (auto right = steps(codes_.cuf1, codes_.cuf, x); !right.empty()) {
                keepShorter(horizontal, across, codes_.cr + right);
            }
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
    if (Invisible(cell.attr, depth_)) {
        return " ";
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
    out += select(StyleOf(cell.attr, depth_));
    bool lineDrawing = false;
    const std::string text = glyph(cell, lineDrawing);
    if (lineDrawing != acsOn_) {
        out += lineDrawing ? codes_.smacs : codes_.rmacs;
        acsOn_ = lineDrawing;
    }
    out += text;
    shown_.wrote(y + 1, x + 1, cell);
    if (x + 1 < ScreenCols) {
        moved(y, x + 1);
    } else {
        moved(-1, -1); // at the margin the terminals differ
    }
    return out;
}

bool FrameWriter::written(int y, int x, Cell cell) const {
    return shown_.known(y + 1, x + 1) && shown_.at(y + 1, x + 1) == cell;
}

// A row that ends in blanks of one colour, several of them changed (a note or a message
// taken away), is cleared to its end with one code instead of a blank per cell. Empty when
// that does not pay or cannot be done.
std::string FrameWriter::eraseRest(const ScreenModel& screen, int y, int x) {
    if (codes_.el.empty()) {
        return {};
    }
    const TextStyle style = StyleOf(screen.cell(y + 1, x + 1).attr, depth_);
    if (style.reverse || style.underline) {
        return {}; // a blank in these looks otherwise than an erased cell
    }
    int changed = 0;
    for (int col = x; col < ScreenCols; ++col) {
        changed += written(y, col, screen.cell(y + 1, col + 1)) ? 0 : 1;
    }
    if (changed <= static_cast<int>(codes_.el.size())) {
        return {};
    }
    std::string out = moveTo(y, x);
    moved(y, x);
    out += select(style);
    out += codes_.el;
    for (int col = x; col < ScreenCols; ++col) {
        shown_.wrote(y + 1, col + 1, screen.cell(y + 1, col + 1));
    }
    return out;
}

// A short gap of unchanged cells before (y, x) may cost less to write again than to skip.
// The gap's cells are as shown, so writing them changes only where the cursor is and what
// is set; that is put back when the move is shorter.
std::string FrameWriter::gapFill(int y, int x) {
    if (y != y_ || x_ < 0 || x <= x_ || x - x_ > 3) {
        return {};
    }
    const std::size_t move = moveTo(y, x).size();
    const int fromX = x_;
    const std::optional<TextStyle> fromStyle = style_;
    const bool fromAcs = acsOn_;
    std::string bytes;
    for (int gap = fromX; gap < x; ++gap) {
        bytes += putCell(y, gap, shown_.at(y + 1, gap + 1));
    }
    if (bytes.size() < move) {
        return bytes;
    }
    moved(y, fromX);
    style_ = fromStyle;
    acsOn_ = fromAcs;
    return {};
}

// A row whose cells moved one column sideways (a scrolled line field) is shifted by the
// terminal: a character deleted, then one inserted. In insert mode the new cell is written
// as it is inserted; insert mode is left again at once, before any move, so that it is never
// on while the program waits for a key or after it ends.
std::string FrameWriter::shiftRow(const ScreenModel& screen, int y, RowShift shift) {
    std::string out = moveTo(y, shift.deleteCol - 1);
    out += codes_.dch1;
    moved(y, shift.deleteCol - 1);
    out += moveTo(y, shift.insertCol - 1);
    moved(y, shift.insertCol - 1);
    shown_.shifted(y + 1, shift);
    if (!codes_.ich1.empty()) {
        out += codes_.ich1; // a blank, written over with the cell by the runs that follow
        return out;
    }
    out += codes_.smir;
    out += putCell(y, shift.insertCol - 1, screen.cell(y + 1, shift.insertCol));
    out += codes_.rmir;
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
    // Where the cursor is to end if it stands right after the first change (a typed
    // character): the place, and the attribute that DECSC keeps with it, are saved there and
    // got back for 4 bytes after the other changes.
    std::optional<std::size_t> savedAt;
    std::optional<TextStyle> savedStyle;
    bool savedAcs = false;
    bool changedAny = false;
    const auto afterCell = [&](int y, int x) {
        if (!changedAny && !codes_.sc.empty() && y == cursorY && x + 1 == cursorX) {
            savedAt = out.size();
            out += codes_.sc;
            savedStyle = style_;
            savedAcs = acsOn_;
        }
        changedAny = true;
    };
    for (const RowChange& change : shown_.changes(screen, canShift())) {
        const int y = change.row - 1;
        if (change.shift) {
            out += shiftRow(screen, y, *change.shift);
            if (codes_.ich1.empty()) {
                afterCell(y, change.shift->insertCol - 1);
            }
        }
        for (const CellRun& run : change.runs) {
            bool rowDone = false;
            for (int x = run.first - 1; x < run.last && !rowDone; ++x) {
                const Cell cell = screen.cell(change.row, x + 1);
                if (written(y, x, cell)) {
                    continue;
                }
                if (y == ScreenRows - 1 && x == ScreenCols - 1 && codes_.autoMargins &&
                    !codes_.eatsNewline) {
                    continue; // the last cell would scroll the screen
                }
                if (x + 1 >= change.blankFrom && isBlank(cell)) {
                    if (std::string erased = eraseRest(screen, y, x); !erased.empty()) {
                        out += erased;
                        changedAny = true;
                        rowDone = true;
                        continue;
                    }
                }
                out += gapFill(y, x);
                out += putCell(y, x, cell);
                afterCell(y, x);
            }
            if (rowDone) {
                break;
            }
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
