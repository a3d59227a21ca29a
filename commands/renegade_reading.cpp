#include "commands/renegade_reading.h"

#include "commands/render_action_line.h"
#include "platform/dos/dos_name.h"

#include <algorithm>
#include <array>
#include <cstddef>

// How Renegade 1.19's teleconference (multiline_chat in its MULTNODE.PAS) gets an action to
// callers: a /word is looked up in ACTIONS.LST before its own commands; each line is read
// into a 160-character string (AStr); MCI (COMMON.PAS) expands Renegade's %XY codes;
// ActionMCI puts in the names for %S, %R, %G and %H, drops every other %, and builds the
// result in 160 characters; "^0" goes in front, and the lines for the others are stored in
// 160 characters again; a sender's line starting with :EXEC runs a door instead.

namespace tovik {
namespace {

// The words the teleconference takes as its own commands after a /. It looks a typed /word
// up in ACTIONS.LST first, so an action of one of these names takes the command away from
// every caller (/Q runs the action instead of leaving).
constexpr std::array<std::string_view, 20> TeleconferenceCommands = {
    "?", "A", "ANON", "ECHO", "EJECT", "F", "G",        "GLOBAL", "I", "INTERRUPT",
    "J", "L", "M",    "P",    "Q",     "R", "REMEMBER", "S",      "U", "W",
};

// The sender's line and the receiver's are printed from a 160-character substitution with
// "^0" in front; the other two lines are stored back into a 160-character string first.
constexpr std::string_view ColourPrefix = "^0";

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr char charAt(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// Renegade's own codes: % and two characters (the second either case), expanded by its MCI
// pass before the teleconference puts in the names. An unknown %XY stays as it is.
struct CodeFamily {
    char letter;
    std::string_view seconds;
};

constexpr std::array<CodeFamily, 22> RenegadeCodes{{
    {'A', "1234BCDO"},
    {'B', "DLMNPT"},
    {'C', "ADLMNORST+-"},
    {'D', "123ABDHKLST"},
    {'E', "CDSTWX"},
    {'F', "#BDKNPST"},
    {'G', "N"},
    {'H', "12345678M"},
    {'I', "LP"},
    {'K', "DR"},
    {'L', "CFNO"},
    {'M', "#1234567BLNORST"},
    {'N', "DLMR"},
    {'O', "123456789S"},
    {'P', "CNOS"},
    {'Q', "DU"},
    {'R', "N"},
    {'S', "123ACDLMNPUX"},
    {'T', "1ABCDGIKLNOSTU"},
    {'U', "ABCFKLMNSU"},
    {'V', "R"},
    {'Z', "P"},
}};

bool isRenegadeCode(char letter, char second) {
    const char upperLetter = DosUpper(letter);
    const char upperSecond = DosUpper(second);
    for (const CodeFamily& family : RenegadeCodes) {
        if (family.letter == upperLetter) {
            return family.seconds.find(upperSecond) != std::string_view::npos;
        }
    }
    return false;
}

// Stands for a character of a code's value: no % in it, so no later pass looks at it.
constexpr char CodeValue = '\0';

// Renegade's MCI pass looks at a % only with two characters behind it, and goes on behind
// those three whether it knew them or not. Known codes become CodeValue characters, as many
// as the code has (their values are not known here); `firstCode` gets where the first was.
std::string expandCodes(std::string_view text, std::size_t* firstCode = nullptr) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 2 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        if (isRenegadeCode(text[i + 1], text[i + 2])) {
            if (firstCode && *firstCode == std::string_view::npos) {
                *firstCode = i;
            }
            out.append(3, CodeValue);
        } else {
            out.append(text.substr(i, 3));
        }
        i += 2;
    }
    return out;
}

bool isPlaceholder(char c) {
    const char upper = DosUpper(c);
    return upper == 'S' || upper == 'R' || upper == 'G' || upper == 'H';
}

// Then the teleconference puts in the names for %S, %R, %G and %H (either case; here the
// preview's words) and drops every other %.
std::string substitute(std::string_view text) {
    const std::string afterCodes = expandCodes(text);
    std::string out;
    for (std::size_t i = 0; i < afterCodes.size(); ++i) {
        if (afterCodes[i] != '%') {
            out.push_back(afterCodes[i]);
        } else if (isPlaceholder(charAt(afterCodes, i + 1))) {
            out += PlaceholderWord(std::string{'%', afterCodes[i + 1]}).value_or("");
            ++i;
        }
    }
    return out;
}

// How much of the substituted line callers miss: the read keeps 160 characters, the
// substitution is built in 160, and lines 2 and 3 get their "^0" inside 160 again.
std::size_t charactersLost(std::string_view line, int k) {
    const std::size_t whole = ColourPrefix.size() + substitute(line).size();
    std::size_t kept =
        std::min(substitute(line.substr(0, std::min(line.size(), RenegadeLineLength))).size(),
                 RenegadeLineLength) +
        ColourPrefix.size();
    if (k == 2 || k == 3) {
        kept = std::min(kept, RenegadeLineLength);
    }
    return whole > kept ? whole - kept : 0;
}

// "%x" as the note shows it: the % and what follows, or the % alone at the end.
std::string shown(std::string_view text, std::size_t at, std::size_t length) {
    return "\"" + std::string(text.substr(at, length)) + "\"";
}

void percentNotes(std::string_view kept, std::vector<std::string>& notes) {
    std::size_t firstCode = std::string_view::npos;
    const std::string afterCodes = expandCodes(kept, &firstCode);
    if (firstCode != std::string_view::npos) {
        notes.push_back(shown(kept, firstCode, 3) +
                        " is one of Renegade's own codes: callers see its value.");
    }
    for (std::size_t i = 0; i < afterCodes.size(); ++i) {
        if (afterCodes[i] != '%') {
            continue;
        }
        if (isPlaceholder(charAt(afterCodes, i + 1))) {
            ++i;
            continue;
        }
        std::string dropped = "%";
        if (i + 1 < afterCodes.size() && afterCodes[i + 1] != CodeValue) {
            dropped.push_back(afterCodes[i + 1]);
        }
        notes.push_back("Renegade drops the % of \"" + dropped + "\".");
        return;
    }
}

// |00 to |23 set colours as the preview shows them; |24 to |99 are read and shown as nothing.
void pipeNotes(std::string_view kept, std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const char tens = charAt(kept, i + 1);
        const char ones = charAt(kept, i + 2);
        if (kept[i] == '|' && isDigit(tens) && isDigit(ones) &&
            (tens - '0') * 10 + ones - '0' >= 24) {
            notes.push_back("Renegade swallows " + shown(kept, i, 3) +
                            ": callers see nothing of it.");
            return;
        }
    }
}

} // namespace

std::vector<std::string> RenegadeReadingNotes(std::string_view line, int k) {
    std::vector<std::string> notes;
    const std::string_view kept = line.substr(0, std::min(line.size(), RenegadeLineLength));
    if (const std::size_t lost = charactersLost(line, k); lost > 0) {
        notes.push_back("Callers lose the last " + std::to_string(lost) + " character" +
                        (lost == 1 ? "" : "s") + ": Renegade keeps 160.");
    }
    // The sender's line is tested for a door before anything is shown.
    if (k == 1 && DosUpper(kept.substr(0, std::min<std::size_t>(kept.size(), 5))) == ":EXEC") {
        notes.push_back("Renegade runs a door (:EXEC) instead of showing this line.");
    }
    percentNotes(kept, notes);
    pipeNotes(kept, notes);
    if (kept.find('\t') != std::string_view::npos) {
        notes.push_back("Renegade shows each tab as five blanks.");
    }
    return notes;
}

bool IsTeleconferenceCommand(std::string_view name) {
    const std::string upper = DosUpper(name);
    return std::find(TeleconferenceCommands.begin(), TeleconferenceCommands.end(), upper) !=
           TeleconferenceCommands.end();
}

std::string TeleconferenceCommandNote(std::string_view name) {
    return "/" + DosUpper(name) +
           " in the teleconference will run this action, not its own command.";
}

void WarnOfTeleconferenceCommand(Console& console, std::string_view name) {
    if (IsTeleconferenceCommand(name)) {
        console.setForeground(11);
        console.writeLine(TeleconferenceCommandNote(name));
        console.setForeground(3);
    }
}

} // namespace tovik
