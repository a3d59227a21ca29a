#include "platform/terminal/curses_state.h"

#include <algorithm>
#include <cerrno>
#include <curses.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tovik {

// The colours the terminal offers; the frame writer sets them by the entry's own codes.
void CursesTerminal::State::setUpColours() {
    if (!has_colors() || start_color() == ERR) {
        depth = ColourDepth::None;
        return;
    }
    // ncurses itself draws only the notice of a terminal too small, in the terminal's own
    // colours.
    use_default_colors();
    depth = COLORS >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
}

void CursesTerminal::State::send(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            writer.forget(); // what reached the terminal is unknown: paint it all next time
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void CursesTerminal::State::draw(const ScreenModel& model, const CursorState& cursor) {
    last = model;
    lastCursor = cursor;
    answerSignals(); // a frame after a stop paints everything
    if (tooSmall) {
        return;
    }
    send(writer.frame(model, {cursor.row, cursor.col, cursor.visible, cursor.firstLine <= 2}));
}

void CursesTerminal::State::showTooSmall(int rows, int cols) {
    werase(stdscr);
    const std::string notice = "TOVIK needs a terminal of at least 80x25; this one is " +
                               std::to_string(cols) + "x" + std::to_string(rows) + ".";
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), std::max(cols - 1, 0));
    curs_set(0);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    writer.forget();
}

void CursesTerminal::State::onResize() {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) {
        return;
    }
    resize_term(size.ws_row, size.ws_col);
    tooSmall = size.ws_row < ScreenRows || size.ws_col < ScreenCols;
    if (tooSmall) {
        showTooSmall(size.ws_row, size.ws_col);
        return;
    }
    // Paint everything again: the terminal may have lost or moved what it showed. ncurses
    // has its resized screen sent first, so that no later read of a key sends it.
    clearok(curscr, TRUE);
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
    writer.forget();
    draw(last, lastCursor);
}

void CursesTerminal::present(const ScreenModel& screen, const CursorState& cursor) {
    state_->draw(screen, cursor);
}

} // namespace tovik
