#include "platform/terminal/win_console_terminal.h"

#include "platform/screen/ansi_screen.h"
#include "platform/screen/cp437.h"
#include "platform/terminal/console_keys.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <windows.h>

namespace tovik {
namespace {

// How long a blinking cell shows and hides: the PC's blink runs at about 1.9 Hz.
constexpr DWORD BlinkHalfPeriodMs = 267;

constexpr SHORT Cols = ScreenCols;
constexpr SHORT Rows = ScreenRows;

// The console's attribute has the DOS layout: blue, green, red, intensity, the same for
// the background. Its top bit would be a bright background; there it is blink, shown by
// hiding the character every other half period.
WORD consoleAttribute(std::uint8_t attr) {
    return static_cast<WORD>(attr & 0x7F);
}

// What the handler of Ctrl-Break and of the window closing needs to give the console back.
// It runs on a thread of its own, so it reaches nothing else.
struct EmergencyRestore {
    std::atomic<HANDLE> original{nullptr};
    DWORD inputMode = 0;
    HANDLE input = nullptr;
};
EmergencyRestore emergency;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT) {
        return TRUE; // a key to the program, never an end
    }
    if (const HANDLE original = emergency.original.exchange(nullptr)) {
        SetConsoleActiveScreenBuffer(original);
        SetConsoleMode(emergency.input, emergency.inputMode);
    }
    // As a process ended by a signal on Linux: what was being written is left to the
    // recovery at the next start.
    ExitProcess(128 + 2);
}

} // namespace

struct WinConsoleTerminal::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE original = INVALID_HANDLE_VALUE; // the console's buffer, given back at the end
    HANDLE buffer = INVALID_HANDLE_VALUE;   // ours, 80x25
    DWORD savedInputMode = 0;
    CONSOLE_CURSOR_INFO savedCursor{};
    std::deque<DosKey> pending;
    ScreenModel shown;
    CursorState cursor;
    bool anyShown = false;
    bool blinkHidden = false;
    bool ended = false;

    bool hasBlink() const;
    void draw(const ScreenModel& screen, const CursorState& cursor, bool force);
    void readEvents();
    void shutDown();
};

bool WinConsoleTerminal::State::hasBlink() const {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col) {
            if (attrBlink(shown.cell(row, col).attr)) {
                return true;
            }
        }
    }
    return false;
}

void WinConsoleTerminal::State::draw(const ScreenModel& screen, const CursorState& at, bool force) {
    // The rows that changed, written whole: one call per run of rows.
    int first = 0;
    int last = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        bool changed = force || !anyShown;
        for (int col = 1; col <= ScreenCols && !changed; ++col) {
            changed = screen.cell(row, col) != shown.cell(row, col);
        }
        if (changed) {
            first = first == 0 ? row : first;
            last = row;
        }
    }
    shown = screen;
    anyShown = true;
    if (first != 0) {
        std::array<CHAR_INFO, ScreenRows * ScreenCols> cells{};
        for (int row = first; row <= last; ++row) {
            for (int col = 1; col <= ScreenCols; ++col) {
                const Cell cell = screen.cell(row, col);
                const bool hidden = blinkHidden && attrBlink(cell.attr);
                CHAR_INFO& out = cells[static_cast<std::size_t>((row - first) * Cols + col - 1)];
                out.Char.UnicodeChar = hidden ? L' ' : static_cast<WCHAR>(cp437ToUnicode(cell.ch));
                out.Attributes = consoleAttribute(cell.attr);
            }
        }
        const COORD size{Cols, static_cast<SHORT>(last - first + 1)};
        SMALL_RECT region{0, static_cast<SHORT>(first - 1), Cols - 1, static_cast<SHORT>(last - 1)};
        WriteConsoleOutputW(buffer, cells.data(), size, COORD{0, 0}, &region);
    }
    // The cursor's height in percent of the cell, from its scan lines out of eight.
    const int lines = std::max(1, at.lastLine - at.firstLine + 1);
    const CONSOLE_CURSOR_INFO info{static_cast<DWORD>(std::min(100, lines * 100 / 8)),
                                   at.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(buffer, &info);
    SetConsoleCursorPosition(buffer,
                             COORD{static_cast<SHORT>(at.col - 1), static_cast<SHORT>(at.row - 1)});
    cursor = at;
}

// Takes what the console has read, keys into `pending`; a resize paints again.
void WinConsoleTerminal::State::readEvents() {
    std::array<INPUT_RECORD, 64> records{};
    DWORD count = 0;
    if (!ReadConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &count)) {
        // The console is gone: end as a hang-up ends the Linux program.
        shutDown();
        ExitProcess(128 + 1);
    }
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            draw(shown, cursor, true);
            continue;
        }
        if (record.EventType != KEY_EVENT) {
            continue;
        }
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const ConsoleKeyEvent event{
            key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode,
            static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState};
        if (const auto dos = MapConsoleKey(event)) {
            for (WORD n = 0; n < std::max<WORD>(1, key.wRepeatCount); ++n) {
                pending.push_back(*dos);
            }
        }
    }
}

void WinConsoleTerminal::State::shutDown() {
    if (ended) {
        return;
    }
    ended = true;
    emergency.original.store(nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    SetConsoleActiveScreenBuffer(original);
    SetConsoleMode(input, savedInputMode);
    CloseHandle(buffer);
}

WinConsoleTerminal::Opened WinConsoleTerminal::open() {
    auto state = std::make_unique<State>();
    // The console itself, even where standard input or output goes elsewhere.
    state->input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    state->original =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (state->input == INVALID_HANDLE_VALUE || state->original == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(state->input, &state->savedInputMode)) {
        return {nullptr, "tovik: needs a console window to run in"};
    }
    state->buffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (state->buffer == INVALID_HANDLE_VALUE) {
        return {nullptr, "tovik: cannot make a screen buffer in this console"};
    }
    // Our buffer is 80x25 and the window shows all of it: shrink the window first, as the
    // console refuses a buffer smaller than its window.
    const SMALL_RECT window{0, 0, Cols - 1, Rows - 1};
    SetConsoleWindowInfo(state->buffer, TRUE, &window);
    SetConsoleScreenBufferSize(state->buffer, COORD{Cols, Rows});
    SetConsoleWindowInfo(state->buffer, TRUE, &window);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(state->buffer, &info);
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (width < ScreenCols || height < ScreenRows) {
        CloseHandle(state->buffer);
        return {nullptr, "tovik: the console must be at least 80x25; this one is " +
                             std::to_string(width) + "x" + std::to_string(height)};
    }
    // Keys as keys: Ctrl-C among them, no line editing, no echo; resizes reported; the mouse
    // selecting text would hold the program up.
    SetConsoleMode(state->input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    emergency.input = state->input;
    emergency.inputMode = state->savedInputMode;
    emergency.original.store(state->original);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    SetConsoleActiveScreenBuffer(state->buffer);
    return {std::unique_ptr<WinConsoleTerminal>(new WinConsoleTerminal(std::move(state))), {}};
}

WinConsoleTerminal::WinConsoleTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

WinConsoleTerminal::~WinConsoleTerminal() {
    state_->shutDown();
}

int WinConsoleTerminal::videoMode() const {
    return VideoModeColour;
}

void WinConsoleTerminal::present(const ScreenModel& screen, const CursorState& cursor) {
    state_->draw(screen, cursor, false);
}

std::optional<DosKey> WinConsoleTerminal::pollKey() {
    State& s = *state_;
    // A wait that does not wait, rather than a count of the events: wine's console reads its
    // terminal only for a program that waits on the input, and until then the terminal
    // holds every key back in its line editing (Esc at a wait before the first key).
    while (s.pending.empty() && WaitForSingleObject(s.input, 0) == WAIT_OBJECT_0) {
        s.readEvents();
    }
    if (s.pending.empty()) {
        return std::nullopt;
    }
    const DosKey key = s.pending.front();
    s.pending.pop_front();
    return key;
}

DosKey WinConsoleTerminal::waitKey() {
    State& s = *state_;
    while (s.pending.empty()) {
        // Asleep until input comes; woken twice a second only while something blinks.
        const DWORD timeout = s.hasBlink() ? BlinkHalfPeriodMs : INFINITE;
        const DWORD woke = WaitForSingleObject(s.input, timeout);
        if (woke == WAIT_TIMEOUT) {
            s.blinkHidden = !s.blinkHidden;
            s.draw(s.shown, s.cursor, true);
            continue;
        }
        if (woke != WAIT_OBJECT_0) {
            s.shutDown();
            ExitProcess(128 + 1);
        }
        s.readEvents();
    }
    if (s.blinkHidden) {
        s.blinkHidden = false;
        s.draw(s.shown, s.cursor, true);
    }
    const DosKey key = s.pending.front();
    s.pending.pop_front();
    return key;
}

void WinConsoleTerminal::exit(int status, const ScreenModel& screen, const CursorState& cursor) {
    State& s = *state_;
    s.blinkHidden = false;
    s.draw(screen, cursor, false);
    s.shutDown();
    // The last screen stays in the console as on DOS, with the prompt following it: its rows
    // written into the console's own buffer below what was there.
    const int lastRow = std::max(LastUsedRow(screen), cursor.row);
    const HANDLE out = s.original;
    std::wstring room(static_cast<std::size_t>(lastRow), L'\n');
    DWORD written = 0;
    WriteConsoleW(out, room.c_str(), static_cast<DWORD>(room.size()), &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    const SHORT top = static_cast<SHORT>(std::max(0, info.dwCursorPosition.Y - lastRow));
    const SHORT width = std::min<SHORT>(Cols, info.dwSize.X);
    std::array<CHAR_INFO, ScreenRows * ScreenCols> cells{};
    for (int row = 1; row <= lastRow; ++row) {
        for (int col = 1; col <= width; ++col) {
            const Cell cell = screen.cell(row, col);
            CHAR_INFO& c = cells[static_cast<std::size_t>((row - 1) * Cols + col - 1)];
            c.Char.UnicodeChar = static_cast<WCHAR>(cp437ToUnicode(cell.ch));
            c.Attributes = consoleAttribute(cell.attr);
        }
    }
    SMALL_RECT region{0, top, static_cast<SHORT>(width - 1), static_cast<SHORT>(top + lastRow - 1)};
    WriteConsoleOutputW(out, cells.data(), COORD{Cols, static_cast<SHORT>(lastRow)}, COORD{0, 0},
                        &region);
    // The prompt goes on the line after the cursor's, or on it where the cursor is at its
    // start, as on Linux.
    const SHORT promptRow = static_cast<SHORT>(top + cursor.row - (cursor.col > 1 ? 0 : 1));
    SetConsoleCursorPosition(out, COORD{0, promptRow});
    std::exit(status);
}

} // namespace tovik
