#include "platform/terminal/curses_terminal.h"

#include "platform/terminal/curses_state.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace tovik {
namespace {

constexpr int DefaultEscDelayMs = 100;

} // namespace

CursesTerminal::Opened CursesTerminal::open() {
    auto state = std::make_unique<State>();
    state->fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (state->fd < 0) {
        return {nullptr, std::string("tovik: no terminal to run in (/dev/tty: ") +
                             std::strerror(errno) + ")"};
    }
    state->tty = ::fdopen(state->fd, "r+");
    termios saved{};
    if (state->tty == nullptr || ::tcgetattr(state->fd, &saved) != 0) {
        return {nullptr, std::string("tovik: cannot use the terminal: ") + std::strerror(errno)};
    }
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        return {nullptr, std::string("tovik: cannot set up the terminal: ") + std::strerror(errno)};
    }
    state->wakeRead = pipeFds[0];
    state->wakeWrite = pipeFds[1];
    // Our own handlers, installed first, so that ncurses leaves SIGWINCH and SIGTSTP to us.
    const bool stopsCaught = terminal_signals::wakeOnSignals(state->wakeWrite);
    // Only a job-control shell puts us in a process group of our own, and only such a shell
    // can continue us. Elsewhere (a pane of our own, an SSH command, a shell without job
    // control) the kernel would not stop us either.
    state->jobControl = stopsCaught && ::getpgrp() != ::getsid(0);

    if (auto refusal = terminfo::refusedTerminal(state->fd)) {
        return {nullptr, std::move(*refusal)};
    }
    state->screen = newterm(nullptr, state->tty, state->tty);
    if (state->screen == nullptr) {
        const char* type = std::getenv("TERM");
        return {nullptr, std::string("tovik: unknown terminal type '") +
                             (type != nullptr ? type : "") + "'"};
    }
    set_term(state->screen);
    int rows = 0;
    int cols = 0;
    getmaxyx(stdscr, rows, cols);
    if (rows < ScreenRows || cols < ScreenCols) {
        endwin();
        delscreen(state->screen);
        state->screen = nullptr;
        return {nullptr, "tovik: the terminal must be at least 80x25; this one is " +
                             std::to_string(cols) + "x" + std::to_string(rows)};
    }

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    terminfo::keepKeypadNumeric();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // How long the bytes of one key may lie apart. Over a network link they can arrive
    // tens of milliseconds apart; ESCDELAY, as for every ncurses program, says otherwise.
    if (std::getenv("ESCDELAY") == nullptr) {
        set_escdelay(DefaultEscDelayMs);
    }
    state->unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    state->decoder = KeyDecoder(state->unicode, terminfo::pfKeysOfEntry());
    state->lineDrawing = terminfo::sevenBitLineDrawing();
    state->setUpColours();
    const FrameWriter::Glyphs glyphs = state->unicode       ? FrameWriter::Glyphs::Unicode
                                       : state->lineDrawing ? FrameWriter::Glyphs::LineDrawing
                                                            : FrameWriter::Glyphs::Ascii;
    state->writer = FrameWriter(FrameWriter::Codes::ofTerminal(), glyphs, state->depth);
    state->cursorShapeReset = terminfo::plain("Se");
    // ncurses paints its empty screen once, so that no later read of a key does; from then
    // on the frames are the writer's.
    wnoutrefresh(stdscr);
    doupdate();

    std::string reset;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        reset += terminfo::plain(name);
    }
    reset += state->cursorShapeReset;
    terminal_signals::armRestore(state->fd, saved, reset);
    return {std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(state))), {}};
}

CursesTerminal::CursesTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

CursesTerminal::~CursesTerminal() {
    state_->shutDown();
}

int CursesTerminal::videoMode() const {
    return state_->depth == ColourDepth::None ? VideoModeMonochrome : VideoModeColour;
}

void CursesTerminal::State::answerSignals() {
    const terminal_signals::Wakes wakes = terminal_signals::takeWakes();
    if (wakes.stopAsked && jobControl) {
        suspend();
    } else if (wakes.continued) {
        resume(); // stopped by someone else: the terminal may have been used meanwhile
    } else if (wakes.resized) {
        onResize();
    }
}

void CursesTerminal::State::suspend() {
    if (!jobControl || screen == nullptr || ended) {
        return;
    }
    send(writer.normalCursor() + cursorShapeReset);
    endwin();
    terminal_signals::stopHere();
    // Continued: a resize while stopped is answered by the painting too.
    terminal_signals::takeWakes();
    resume();
}

void CursesTerminal::State::resume() {
    if (screen == nullptr || ended) {
        return;
    }
    // The shell has had the terminal; after endwin ncurses enters its modes again itself.
    reset_prog_mode();
    onResize();
}

void CursesTerminal::State::shutDown() {
    if (screen == nullptr || ended) {
        return;
    }
    ended = true;
    send(writer.normalCursor() + cursorShapeReset);
    endwin();
    terminal_signals::disarmRestore();
}

void CursesTerminal::exit(int status, const ScreenModel& screen, const CursorState& cursor) {
    State& s = *state_;
    s.draw(screen, cursor);
    s.shutDown();
    // The last screen stays in the terminal as on DOS, with the shell prompt following it.
    std::string out;
    if (terminfo::capability("smcup") == nullptr) {
        // No alternate screen: the last frame is still there; only the cursor goes back.
        out = terminfo::parameterised("cup", cursor.row - 1, 0);
    } else {
        const int lastRow = std::max(LastUsedRow(screen), cursor.row);
        const ColourDepth depth = s.depth;
        const AttributeCodes codes{
            [depth](std::uint8_t attr) { return terminfo::attributeCodes(attr, depth); },
            terminfo::plain("sgr0")};
        out = TerminalRows(screen, 1, lastRow, s.unicode ? GlyphSet::Unicode : GlyphSet::Ascii,
                           depth, codes);
        out += terminfo::cursorUp(lastRow - cursor.row);
    }
    out += "\r";
    if (cursor.col > 1) {
        out += "\n";
    }
    std::fwrite(out.data(), 1, out.size(), s.tty);
    std::fflush(s.tty);
    std::exit(status);
}

} // namespace tovik
