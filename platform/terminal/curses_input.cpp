#include "platform/terminal/curses_keys.h"
#include "platform/terminal/curses_state.h"
#include "platform/terminal/terminal_signals.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace tovik {

namespace {

// One character or key code from ncurses: ERR, KEY_CODE_YES for a key code, or OK.
int readCurses(bool unicode, int& code) {
    if (unicode) {
        wint_t ch = 0;
        const int result = wget_wch(stdscr, &ch);
        code = static_cast<int>(ch);
        return result;
    }
    // Byte by byte: outside a UTF-8 locale wget_wch takes a byte the C library cannot
    // convert (Alt-x with the meta bit, 0xF8) as the start of a character and swallows
    // the keys after it.
    code = wgetch(stdscr);
    if (code == ERR) {
        return ERR;
    }
    return code >= KEY_MIN ? KEY_CODE_YES : OK;
}

} // namespace

std::optional<TermInput> CursesTerminal::State::readNow() {
    for (;;) {
        int code = 0;
        const int result = readCurses(unicode, code);
        if (result == ERR) {
            return std::nullopt;
        }
        if (result == KEY_CODE_YES) {
            if (const auto input = MapCursesKey(code, decoder.pfKeys())) {
                return input;
            }
            continue; // KEY_RESIZE and the like
        }
        return TermInput::character(static_cast<char32_t>(code));
    }
}

bool CursesTerminal::State::inputEnded() const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) {
        return false;
    }
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    // Readable, yet nothing waits to be read: a read gives 0 or fails with EIO.
    int waiting = 0;
    return (p.revents & POLLIN) != 0 && (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0);
}

std::optional<TermInput> CursesTerminal::State::readWithinEscDelay() {
    wtimeout(stdscr, get_escdelay());
    auto input = readNow();
    nodelay(stdscr, TRUE);
    return input;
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
        s.answerSignals();
        auto input = s.decoder.takePending();
        if (!input) {
            input = s.readNow();
        }
        if (!input) {
            // Else poll would say "readable" for ever, and a wait for keys would spin.
            if (s.inputEnded()) {
                terminal_signals::endAsHungUp();
            }
            return std::nullopt;
        }
        const auto key = s.decoder.decode(*input, ready);
        // Ctrl-Z is never text: it suspends, as in other full-screen programs, where the
        // job control allows it, and is dropped otherwise.
        if (key == DosKey::character(keychar::CtrlZ)) {
            s.suspend();
            continue;
        }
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
            s.answerSignals();
        }
        // A terminal that went away ends the program in pollKey.
    }
    s.shutDown();
    std::exit(static_cast<int>(ExitStatus::Failure));
}

} // namespace tovik
