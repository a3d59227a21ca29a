#include "platform/terminal/curses_terminal.h"

#include "platform/screen/ansi_screen.h"
#include "platform/screen/cp437.h"
#include "platform/terminal/curses_keys.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <span>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace tovik {
namespace {

constexpr int DefaultEscDelayMs = 100;

std::string terminalType() {
    const char* type = std::getenv("TERM");
    return type != nullptr ? type : "";
}

// Whether the entry's line-drawing set (acsc) draws with 7-bit characters, as the VT100's
// does. Some (TERM=ansi) map it to raw code page 437 bytes, which mean something else in
// the locale's character set; then the ASCII look-alikes are drawn instead.
bool sevenBitLineDrawing() {
    const char* acsc = terminfo::capability("acsc");
    if (acsc == nullptr) {
        return true; // ncurses's own ASCII defaults
    }
    for (const char* p = acsc; *p != '\0'; ++p) {
        if ((static_cast<unsigned char>(*p) & 0x80) != 0) {
            return false;
        }
    }
    return true;
}

// Why the terminal cannot show the program, looked up before anything is sent to it.
std::optional<std::string> refusedTerminal(int fd) {
    int status = 0;
    if (setupterm(nullptr, fd, &status) != OK) {
        return "tovik: unknown terminal type '" + terminalType() + "'";
    }
    const bool addressable = terminfo::capability("cup") != nullptr;
    const int rows = tigetnum(const_cast<char*>("lines"));
    const int cols = tigetnum(const_cast<char*>("cols"));
    del_curterm(cur_term);
    if (!addressable) {
        return "tovik: the terminal type '" + terminalType() + "' cannot place the cursor";
    }
    if (rows > 0 && cols > 0 && (rows < ScreenRows || cols < ScreenCols)) {
        return "tovik: the terminal must be at least 80x25; this one is " + std::to_string(cols) +
               "x" + std::to_string(rows);
    }
    return std::nullopt;
}

} // namespace

struct CursesTerminal::State {
    int fd = -1;
    std::FILE* tty = nullptr;
    SCREEN* screen = nullptr;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool unicode = true;
    // The terminal's line-drawing set is usable: no bytes of some code page behind it.
    bool lineDrawing = true;
    ColourDepth depth = ColourDepth::None;
    bool tooSmall = false;
    bool ended = false;
    KeyDecoder decoder;
    ScreenModel last;
    CursorState lastCursor;
    FrameWriter writer;
    // The terminal's own cursor shape, sent at the end (Se); empty when it has none.
    std::string cursorShapeReset;

    std::optional<TermInput> readNow();
    std::optional<TermInput> readWithinEscDelay();
    void setUpColours();
    void send(const std::string& bytes);
    void draw(const ScreenModel& model, const CursorState& cursor);
    void onResize();
    void showTooSmall(int rows, int cols);
    void shutDown();
};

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
    // Our own resize handler, installed first, so that ncurses leaves SIGWINCH to us.
    terminal_signals::wakeOnResize(state->wakeWrite);

    if (auto refusal = refusedTerminal(state->fd)) {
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
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // How long the bytes of one key may lie apart. Over a network link they can arrive
    // tens of milliseconds apart; ESCDELAY, as for every ncurses program, says otherwise.
    if (std::getenv("ESCDELAY") == nullptr) {
        set_escdelay(DefaultEscDelayMs);
    }
    state->unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    state->decoder = KeyDecoder(state->unicode);
    state->lineDrawing = sevenBitLineDrawing();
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

std::optional<TermInput> CursesTerminal::State::readNow() {
    for (;;) {
        wint_t ch = 0;
        const int result = wget_wch(stdscr, &ch);
        if (result == ERR) {
            return std::nullopt;
        }
        if (result == KEY_CODE_YES) {
            if (const auto input = MapCursesKey(static_cast<int>(ch))) {
                return input;
            }
            continue; // KEY_RESIZE and the like
        }
        return TermInput::character(static_cast<char32_t>(ch));
    }
}

std::optional<TermInput> CursesTerminal::State::readWithinEscDelay() {
    wtimeout(stdscr, get_escdelay());
    auto input = readNow();
    nodelay(stdscr, TRUE);
    return input;
}

int CursesTerminal::videoMode() const {
    return state_->depth == ColourDepth::None ? VideoModeMonochrome : VideoModeColour;
}

void CursesTerminal::present(const ScreenModel& screen, const CursorState& cursor) {
    state_->draw(screen, cursor);
}

std::optional<DosKey> CursesTerminal::pollKey() {
    State& s = *state_;
    // Within a sequence the next byte may still be on its way. The first is not: ncurses
    // has waited for it before it handed over the Esc.
    bool first = true;
    const KeyDecoder::ReadyInput ready = [&s, &first]() {
        const bool now = std::exchange(first, false);
        return now ? s.readNow() : s.readWithinEscDelay();
    };
    for (;;) {
        auto input = s.decoder.takePending();
        if (!input) {
            input = s.readNow();
        }
        if (!input) {
            return std::nullopt;
        }
        const auto key = s.decoder.decode(*input, ready);
        if (key && !s.tooSmall) {
            return key; // keys typed while the screen cannot be seen are dropped
        }
    }
}

DosKey CursesTerminal::waitKey() {
    State& s = *state_;
    for (;;) {
        if (const auto key = pollKey()) {
            return *key;
        }
        std::array<pollfd, 2> fds = {{{s.fd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::array<char, 64> drain{};
            while (::read(s.wakeRead, drain.data(), drain.size()) > 0) {
            }
            s.onResize();
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            (fds[0].revents & POLLIN) == 0) {
            break; // the terminal went away
        }
    }
    s.shutDown();
    std::exit(static_cast<int>(ExitStatus::Failure));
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
