/*
 * Looks up capabilities in the terminal entry that curses has loaded and returns them as strings
 * to send, with parameters filled in and padding removed. Lookups go through capability(), which
 * makes a missing string a null pointer; the string builders turn that into empty text. Only
 * refusedTerminal loads an entry itself, and it frees that entry before returning.
 */
#include "platform/terminal/terminfo.h"

#include "platform/screen/screen_model.h"

#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <term.h>
#include <utility>

namespace tovik::terminfo {

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // tigetstr has two failure values: null for a string the entry lacks, and -1 for a name that
    // is no string capability.
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

std::string withoutPadding(const char* value) {
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        // A delay is written as $<5>, so "\x1b[H$<5>" comes out as "\x1b[H". Stopping on the '>'
        // lets the loop's own step pass it; a "$<" that is never closed is kept as text.
        if (p[0] == '$' && p[1] == '<') {
            if (const char* end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string expand(const std::string& code, int first, int second) {
    // tiparm's result lies in a buffer that its next call reuses, so it is copied into a string at
    // once.
    const char* done = tiparm(code.c_str(), first, second);
    return done != nullptr ? withoutPadding(done) : std::string();
}

std::string parameterised(const char* name, int first, int second) {
    const char* value = capability(name);
    const char* done = value != nullptr ? tiparm(value, first, second) : nullptr;
    return done != nullptr ? withoutPadding(done) : std::string();
}

std::string plain(const char* name) {
    const char* value = capability(name);
    return value != nullptr ? withoutPadding(value) : std::string();
}

std::string oneCharacter(const char* plainName, const char* counted) {
    if (const char* value = capability(plainName)) {
        return withoutPadding(value);
    }
    return parameterised(counted, 1);
}

std::string attributeCodes(std::uint8_t attr, ColourDepth depth) {
    const TextStyle style = StyleOf(attr, depth);
    // The reset has to come first: sent after the colours or styles, it would undo them. A
    // negative colour adds no code.
    std::string out = plain("sgr0");
    if (style.fg >= 0) {
        out += parameterised("setaf", style.fg);
    }
    if (style.bg >= 0) {
        out += parameterised("setab", style.bg);
    }
    for (const auto& [on, name] :
         {std::pair{style.reverse, "rev"}, std::pair{style.underline, "smul"},
          std::pair{style.bold, "bold"}, std::pair{style.blink, "blink"}}) {
        if (on) {
            out += plain(name);
        }
    }
    return out;
}

std::string cursorUp(int count) {
    if (count <= 0) {
        return {};
    }
    if (count > 1) {
        if (std::string many = parameterised("cuu", count); !many.empty()) {
            return many;
        }
    }
    // Without a counted move the single step is repeated: a count of 3 gives cuu1 three times.
    const std::string one = plain("cuu1");
    std::string out;
    for (int i = 0; !one.empty() && i < count; ++i) {
        out += one;
    }
    return out;
}

std::string terminalType() {
    const char* type = std::getenv("TERM");
    return type != nullptr ? type : "";
}

bool sevenBitLineDrawing() {
    const char* acsc = capability("acsc");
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

void keepKeypadNumeric() {
    // In place: ncurses sends the entry's own string, and term.h offers no way to give it
    // another (its capability names reach only a copy of the entry's table).
    char* smkx = tigetstr("smkx");
    if (smkx == nullptr || smkx == reinterpret_cast<char*>(-1)) {
        return;
    }
    char* out = smkx;
    for (const char* in = smkx; *in != '\0';) {
        // The string is closed up within its own memory, which works because out never gets ahead
        // of in: "\x1b[?1h\x1b=" becomes "\x1b[?1h".
        if (in[0] == '\x1b' && in[1] == '=') {
            in += 2;
            continue;
        }
        *out++ = *in++;
    }
    *out = '\0';
}

KeyDecoder::PfKeys pfKeysOfEntry() {
    const char* f1 = capability("kf1");
    return f1 == nullptr || std::strcmp(f1, "\x1bOP") == 0 ? KeyDecoder::PfKeys::FunctionKeys
                                                           : KeyDecoder::PfKeys::Keypad;
}

std::optional<std::string> refusedTerminal(int fd) {
    int status = 0;
    // Given a place for the status, setupterm returns on failure; with a null pointer there it
    // would print a message and end the process.
    if (setupterm(nullptr, fd, &status) != OK) {
        return "tovik: unknown terminal type '" + terminalType() + "'";
    }
    // Everything needed is read before del_curterm frees the entry, and cup is kept as a yes or
    // no, not as a pointer into it.
    const bool addressable = capability("cup") != nullptr;
    const int rows = tigetnum(const_cast<char*>("lines"));
    const int cols = tigetnum(const_cast<char*>("cols"));
    del_curterm(cur_term);
    if (!addressable) {
        return "tovik: the terminal type '" + terminalType() + "' cannot place the cursor";
    }
    // A size that is missing or not positive counts as unknown and is not refused.
    if (rows > 0 && cols > 0 && (rows < ScreenRows || cols < ScreenCols)) {
        return "tovik: the terminal must be at least 80x25; this one is " + std::to_string(cols) +
               "x" + std::to_string(rows);
    }
    return std::nullopt;
}

} // namespace tovik::terminfo
