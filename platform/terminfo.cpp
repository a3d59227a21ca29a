/*
 * Looks up the terminal's string capabilities and strips their padding marks; curses must have
 * loaded the terminal's entry, as setupterm does, before a call.
 */
#include "platform/terminfo.h"

#include <cstring>
#include <curses.h>
#include <term.h>

namespace tovik::terminfo {

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // tigetstr answers -1 for a name that is no string capability and null for an absent one; both
    // become null here.
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

std::string withoutPadding(const char* value) {
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        // A delay such as $<5> is meant for tputs and would show as text: "A$<5>B" gives "AB", an
        // unclosed "$<" is kept.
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
    // Empty when the counted capability is absent too.
    return parameterised(counted, 1);
}

} // namespace tovik::terminfo
