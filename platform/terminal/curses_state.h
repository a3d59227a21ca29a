#pragma once

// The real terminal's state, shared by its parts: opening and closing, drawing and resize,
// reading keys. Only the curses_*.cpp files include it.

#include "platform/screen/ansi_screen.h"
#include "platform/screen/screen_model.h"
#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_decoder.h"

#include <cstdio>
#include <curses.h>
#include <optional>
#include <string>

namespace tovik {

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
    // A stop goes back to a shell that can continue us.
    bool jobControl = false;
    KeyDecoder decoder;
    ScreenModel last;
    CursorState lastCursor;
    FrameWriter writer;
    // The terminal's own cursor shape, sent at the end (Se); empty when it has none.
    std::string cursorShapeReset;

    std::optional<TermInput> readNow();
    std::optional<TermInput> readWithinEscDelay();
    // Nothing left to read, and never will be: the terminal hung up or its other end closed.
    bool inputEnded() const;
    void setUpColours();
    void send(const std::string& bytes);
    void draw(const ScreenModel& model, const CursorState& cursor);
    void onResize();
    void showTooSmall(int rows, int cols);
    // Answers SIGWINCH, SIGTSTP and SIGCONT, which only note that they came.
    void answerSignals();
    // Gives the terminal back, stops, and takes it again with everything painted anew.
    void suspend();
    void resume();
    void shutDown();
};

} // namespace tovik
