#pragma once

// Renegade 1.19's teleconference written out the way its Pascal runs, on plain strings with
// sample values, to hold the reading notes against: MCI and PrintMain from COMMON.PAS,
// ActionMCI and multiline_chat from MULTNODE.PAS. Every value is three characters long, as
// the notes take it, and no value holds a character that a later pass would read.
#include "commands/renegade_reading.h"
#include "platform/dos/dos_name.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tovik::fuzz {

// The passwords' values: one mark each, so that what reaches callers can be told apart.
inline constexpr char SysopMark = '\x01';
inline constexpr char NewUserMark = '\x02';
inline constexpr char BaudMark = '\x03';

inline std::string SampleValue(char letter, char second) {
    const std::string code{DosUpper(letter), DosUpper(second)};
    if (code == "P4") {
        return std::string(3, SysopMark);
    }
    if (code == "P5") {
        return std::string(3, NewUserMark);
    }
    if (code == "P6") {
        return std::string(3, BaudMark);
    }
    if (code == "AO" || code == "PO" || code == "C+" || code == "C-") {
        return "";
    }
    if (code == "CL") {
        return "\f";
    }
    if (code == "LF") {
        return "\r\n";
    }
    return "vvv";
}

// No limit is 0.
inline std::string Stored(std::string text, std::size_t limit) {
    if (limit != 0 && text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

inline std::string Mci(std::string_view s) {
    std::string temp;
    for (std::size_t index = 0; index < s.size(); ++index) {
        if (s[index] == '%' && index + 2 < s.size()) {
            temp += IsRenegadeCode(s[index + 1], s[index + 2])
                        ? SampleValue(s[index + 1], s[index + 2])
                        : std::string(s.substr(index, 3));
            index += 2;
        } else {
            temp += s[index];
        }
    }
    return temp;
}

inline std::string ActionMci(std::string_view s, std::size_t limit) {
    std::string temp;
    for (std::size_t index = 0; index < s.size(); ++index) {
        if (s[index] != '%') {
            temp += s[index];
            continue;
        }
        const char next = index + 1 < s.size() ? DosUpper(s[index + 1]) : '\0';
        const std::string_view name = next == 'S'   ? "Sender"
                                      : next == 'R' ? "Receiver"
                                      : next == 'G' ? "his"
                                      : next == 'H' ? "him"
                                                    : "";
        if (!name.empty()) {
            temp += name;
            ++index;
        }
    }
    return Stored(temp, limit);
}

// What a caller of line `k` gets, or with :EXEC the door; `limit` 0 reads without any limit.
struct Teleconference {
    std::string afterMci;
    bool exec = false;
    std::string shown;
};

inline Teleconference Read(std::string_view line, int k, std::size_t limit) {
    Teleconference t;
    const std::string s2 = Stored(std::string(line), limit);
    t.afterMci = Stored(Mci(s2), limit);
    t.exec = k == 1 && DosUpper(t.afterMci.substr(0, 5)) == ":EXEC";
    if (t.exec) {
        return t;
    }
    t.shown = "^0" + ActionMci(t.afterMci, limit);
    if (k == 2 || k == 3) {
        t.shown = Stored(t.shown, limit);
    }
    return t;
}

// PrintMain's reading of what it prints.
struct Printed {
    std::size_t visible = 0;
    bool noColour = false; // a |24 to |99
    bool tab = false;
};

inline Printed Print(std::string_view s) {
    const auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    Printed p;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '^' && digit(i + 1)) {
            ++i;
        } else if (s[i] == '|' && digit(i + 1) && digit(i + 2)) {
            p.noColour = p.noColour || (s[i + 1] - '0') * 10 + s[i + 2] - '0' >= 24;
            i += 2;
        } else {
            p.tab = p.tab || s[i] == '\t';
            p.visible += s[i] == '\f' || s[i] == '\r' || s[i] == '\n' ? 0 : 1;
        }
    }
    return p;
}

} // namespace tovik::fuzz
