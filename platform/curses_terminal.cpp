#include "platform/curses_terminal.h"

#include "platform/ansi_screen.h"
#include "platform/cp437.h"
#include "platform/curses_keys.h"
#include "platform/row_shift.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo.h"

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

// Cursor moves for output that ncurses does not know of. Relative moves only between
// positions this output reached itself; the cursor ncurses left may wait at the margin.
struct CursorMoves {
    std::string right;
    std::string left;

    // Once the terminal's entry is loaded.
    static CursorMoves ofTerminal() {
        return {terminfo::oneCharacter("cuf1", "cuf"), terminfo::oneCharacter("cub1", "cub")};
    }

    static std::string jump(int fromY, int y, int x) {
        std::string column = fromY == y ? terminfo::parameterised("hpa", x) : std::string();
        return column.empty() ? terminfo::parameterised("cup", y, x) : column;
    }
    std::string step(int fromY, int fromX, int y, int x) const {
        if (fromY == y && x == fromX + 1 && !right.empty()) {
            return right;
        }
        if (fromY == y && x == fromX - 1 && !left.empty()) {
            return left;
        }
        return jump(fromY, y, x);
    }
};

// The DOS cursor's two shapes by DECSCUSR, where the terminal has it: a blinking block
// for overwrite, a blinking underline for insert.
struct CursorShapes {
    std::string block;
    std::string bar;
    std::string reset;

    static CursorShapes ofTerminal() {
        return {terminfo::parameterised("Ss", 1), terminfo::parameterised("Ss", 3),
                terminfo::plain("Se")};
    }
    bool available() const { return !block.empty() && !bar.empty(); }
};

enum class CursorLook { Unknown, Hidden, Bar, Block };

} // namespace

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
    bool sixteenPairs = false;
    bool tooSmall = false;
    bool ended = false;
    KeyDecoder decoder;
    ScreenModel last;
    CursorState lastCursor;
    std::array<Cell, VideoBytes / 2> shadow{};
    bool shadowValid = false;
    CursorShapes cursorShapes;
    CursorLook cursorLook = CursorLook::Unknown;
    // Where ncurses left the cursor at the end of the last frame (from 0).
    int cursorY = 0;
    int cursorX = 0;
    // Delete and insert one character; empty when the terminal cannot.
    std::string deleteChar;
    std::string insertChar;
    CursorMoves moves;

    std::optional<TermInput> readNow();
    std::optional<TermInput> readWithinEscDelay();
    void setUpColours();
    int pairFor(std::uint8_t attr) const;
    void drawCell(int row, int col, Cell cell);
    void shiftRows(const ScreenModel& screen);
    void shiftCopy(int y, RowShift shift);
    void draw(const ScreenModel& screen, const CursorState& cursor);
    void showCursor(const CursorState& cursor);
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
    state->moves = CursorMoves::ofTerminal();
    state->deleteChar = terminfo::oneCharacter("dch1", "dch");
    state->insertChar = terminfo::oneCharacter("ich1", "ich");
    state->cursorShapes = CursorShapes::ofTerminal();

    std::string reset;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        reset += terminfo::plain(name);
    }
    reset += state->cursorShapes.reset;
    terminal_signals::armRestore(state->fd, saved, reset);
    return {std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(state))), {}};
}

CursesTerminal::CursesTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

CursesTerminal::~CursesTerminal() {
    state_->shutDown();
}

void CursesTerminal::State::setUpColours() {
    if (!has_colors() || start_color() == ERR) {
        depth = ColourDepth::None;
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        depth = ColourDepth::Sixteen;
        sixteenPairs = true;
        // Every cell has a pair of its own, so pair 0 is only what ncurses returns to after
        // each frame: as the terminal's own colours, that costs the fewest bytes.
        use_default_colors();
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 16; ++fg) {
                init_pair(static_cast<short>(1 + bg * 16 + fg),
                          static_cast<short>(DosToAnsiColour(fg)),
                          static_cast<short>(DosToAnsiColour(bg)));
            }
        }
        return;
    }
    // Eight colours, bright foregrounds as bold. Terminals such as the Linux console offer
    // 64 pairs, pair 0 included, so white on black takes pair 0.
    depth = ColourDepth::Eight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
            const int pair = pairFor(makeAttribute(fg, bg, false));
            if (pair != 0) {
                init_pair(static_cast<short>(pair), static_cast<short>(DosToAnsiColour(fg)),
                          static_cast<short>(DosToAnsiColour(bg)));
            }
        }
    }
}

int CursesTerminal::State::pairFor(std::uint8_t attr) const {
    const int fg = attrForeground(attr);
    const int bg = attrBackground(attr);
    if (sixteenPairs) {
        return 1 + bg * 16 + fg;
    }
    const int combo = bg * 8 + (fg & 7);
    if (combo == 7) {
        return 0;
    }
    return combo == 0 ? 7 : combo;
}

void CursesTerminal::State::drawCell(int row, int col, Cell cell) {
    attr_t attrs = A_NORMAL;
    int pair = 0;
    std::uint8_t ch = cell.ch;
    if (depth == ColourDepth::None) {
        if ((cell.attr & 0x77) == 0) {
            ch = ' '; // invisible on a monochrome adapter
        } else if ((cell.attr & 0x77) == 0x70) {
            attrs |= A_REVERSE;
        } else if ((cell.attr & 0x07) == 0x01) {
            attrs |= A_UNDERLINE;
        }
        if ((cell.attr & 0x08) != 0) {
            attrs |= A_BOLD;
        }
    } else {
        pair = pairFor(cell.attr);
        if (depth == ColourDepth::Eight && (attrForeground(cell.attr) & 8) != 0) {
            attrs |= A_BOLD;
        }
    }
    if (attrBlink(cell.attr)) {
        attrs |= A_BLINK;
    }
    if (unicode) {
        std::array<wchar_t, 2> text = {static_cast<wchar_t>(cp437ToUnicode(ch)), L'\0'};
        cchar_t glyph{};
        setcchar(&glyph, text.data(), attrs, static_cast<short>(pair), nullptr);
        mvwadd_wch(stdscr, row - 1, col - 1, &glyph);
        return;
    }
    const char letter = lineDrawing ? cp437ToLineDrawing(ch) : 0;
    const chtype base = letter != 0
                            ? NCURSES_ACS(letter)
                            : static_cast<chtype>(static_cast<unsigned char>(cp437ToAscii(ch)));
    mvwaddch(stdscr, row - 1, col - 1, base | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

void CursesTerminal::State::showCursor(const CursorState& cursor) {
    const CursorLook look = !cursor.visible         ? CursorLook::Hidden
                            : cursor.firstLine <= 2 ? CursorLook::Block
                                                    : CursorLook::Bar;
    if (look == cursorLook) {
        return;
    }
    cursorLook = look;
    if (look == CursorLook::Hidden) {
        curs_set(0);
        return;
    }
    // cnorm undoes civis; cvvis is only an emphasis on top of it, and many terminals lack it.
    curs_set(1);
    if (cursorShapes.available()) {
        putp((look == CursorLook::Block ? cursorShapes.block : cursorShapes.bar).c_str());
    } else if (look == CursorLook::Block) {
        curs_set(2);
    }
}

void CursesTerminal::State::draw(const ScreenModel& screen, const CursorState& cursor) {
    last = screen;
    lastCursor = cursor;
    if (tooSmall) {
        return;
    }
    shiftRows(screen);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            const Cell cell = screen.cell(row, col);
            Cell& seen = shadow[static_cast<std::size_t>((row - 1) * ScreenCols + col - 1)];
            if (!shadowValid || cell != seen) {
                drawCell(row, col, cell);
                seen = cell;
            }
        }
    }
    shadowValid = true;
    showCursor(cursor);
    wmove(stdscr, cursor.row - 1, cursor.col - 1);
    wnoutrefresh(stdscr);
    doupdate();
    cursorY = cursor.row - 1;
    cursorX = cursor.col - 1;
}

// ncurses sends a row again whenever its cells move sideways within the row (it only
// shifts a row's tail), and a scrolled line field moves 77 cells on every key. Such rows
// are shifted on the terminal here, before the frame is sent, and the cursor put back
// where ncurses left it.
void CursesTerminal::State::shiftRows(const ScreenModel& screen) {
    if (!shadowValid || deleteChar.empty() || insertChar.empty()) {
        return;
    }
    std::string out;
    int y = cursorY;
    int x = cursorX;
    bool reachable = true;
    // The first move is absolute: the cursor ncurses left may wait at the right margin.
    const auto moveTo = [&](int toY, int toX, bool absolute) {
        const std::string move =
            absolute ? CursorMoves::jump(y, toY, toX) : moves.step(y, x, toY, toX);
        reachable = reachable && !move.empty();
        out += move;
        y = toY;
        x = toX;
    };
    std::array<Cell, ScreenCols> wanted{};
    std::array<std::optional<RowShift>, ScreenRows> shifts{};
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            wanted[static_cast<std::size_t>(col - 1)] = screen.cell(row, col);
        }
        const auto shown = std::span<const Cell>(shadow).subspan(
            static_cast<std::size_t>((row - 1) * ScreenCols), ScreenCols);
        auto& shift = shifts[static_cast<std::size_t>(row - 1)];
        shift = FindRowShift(shown, wanted);
        if (shift) {
            moveTo(row - 1, shift->deleteCol - 1, out.empty());
            out += deleteChar;
            moveTo(row - 1, shift->insertCol - 1, false);
            out += insertChar;
        }
    }
    if (out.empty()) {
        return;
    }
    moveTo(cursorY, cursorX, false);
    if (!reachable) {
        return; // ncurses sends those rows whole
    }
    for (std::size_t done = 0; done < out.size();) {
        const auto n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // What reached the terminal is unknown: have the whole screen sent again.
            clearok(curscr, TRUE);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    for (int row = 1; row <= ScreenRows; ++row) {
        if (const auto& shift = shifts[static_cast<std::size_t>(row - 1)]) {
            shiftCopy(row - 1, *shift);
        }
    }
}

// ncurses sends what differs from its copy of the terminal's screen, so the copy shifts
// too. The inserted cell holds what ncurses never draws, so it is sent.
void CursesTerminal::State::shiftCopy(int y, RowShift shift) {
    std::array<cchar_t, ScreenCols + 1> cells{};
    mvwin_wchnstr(curscr, y, 0, cells.data(), ScreenCols);
    cchar_t unknown{};
    const std::array<wchar_t, 2> blank = {L' ', L'\0'};
    setcchar(&unknown, blank.data(), A_INVIS, 0, nullptr);
    ApplyRowShift(std::span<cchar_t>(cells.data(), ScreenCols), shift, unknown);
    mvwadd_wchnstr(curscr, y, 0, cells.data(), ScreenCols);
}

void CursesTerminal::State::showTooSmall(int rows, int cols) {
    werase(stdscr);
    const std::string notice = "TOVIK needs a terminal of at least 80x25; this one is " +
                               std::to_string(cols) + "x" + std::to_string(rows) + ".";
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), std::max(cols - 1, 0));
    curs_set(0);
    cursorLook = CursorLook::Unknown;
    wnoutrefresh(stdscr);
    doupdate();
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
    // Paint everything again: the terminal may have lost or moved what it showed.
    clearok(curscr, TRUE);
    werase(stdscr);
    shadowValid = false;
    cursorLook = CursorLook::Unknown;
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
    if (!cursorShapes.reset.empty()) {
        putp(cursorShapes.reset.c_str());
    }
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
