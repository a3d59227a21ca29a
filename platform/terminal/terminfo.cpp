#include "platform/terminal/terminfo.h"

#include <cstring>
#include <curses.h>
#include <term.h>

namespace tovik::terminfo {

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

std::string withoutPadding(const char* value) {
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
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
    std::string out = plain("sgr0");
    if (depth == ColourDepth::None) {
        if ((attr & 0x77) == 0x70) {
            out += plain("rev");
        } else if ((attr & 0x07) == 0x01) {
            out += plain("smul");
        }
        if ((attr & 0x08) != 0) {
            out += plain("bold");
        }
    } else {
        const int fg = attrForeground(attr);
        if (depth == ColourDepth::Sixteen) {
            out += parameterised("setaf", DosToAnsiColour(fg));
        } else {
            out += parameterised("setaf", DosToAnsiColour(fg & 7));
            if ((fg & 8) != 0) {
                out += plain("bold");
            }
        }
        out += parameterised("setab", DosToAnsiColour(attrBackground(attr)));
    }
    if (attrBlink(attr)) {
        out += plain("blink");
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
    const std::string one = plain("cuu1");
    std::string out;
    for (int i = 0; !one.empty() && i < count; ++i) {
        out += one;
    }
    return out;
}

} // namespace tovik::terminfo
