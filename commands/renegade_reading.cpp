#include "commands/renegade_reading.h"

#include "commands/render_action_line.h"
#include "platform/dos_name.h"

#include <algorithm>
#include <array>
#include <cstddef>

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

bool isAlnum(char c) {
    const char upper = DosUpper(c);
    return isDigit(c) || (upper >= 'A' && upper <= 'Z');
}

constexpr char charAt(std::string_view text, std::size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// The teleconference's substitution: % and S, R, G or H (either case) become the names, any
// other % is dropped. Renegade's own %XY codes were expanded before; the preview leaves
// those as typed, and so does this count.
std::string substitute(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
        } else if (const auto word = PlaceholderWord(text.substr(i))) {
            out += *word;
            ++i;
        } else if (const char upper = DosUpper(charAt(text, i + 1));
                   upper == 'S' || upper == 'R' || upper == 'G' || upper == 'H') {
            out.append(text.substr(i, 3)); // one of Renegade's codes, left as the preview shows it
            i += 2;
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
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] != '%') {
            continue;
        }
        const char letter = DosUpper(charAt(kept, i + 1));
        if (PlaceholderWord(kept.substr(i))) {
            // %H1 to %H8 are Renegade's codes though the preview shows "him".
            if (letter == 'H' && charAt(kept, i + 2) >= '1' && charAt(kept, i + 2) <= '8') {
                notes.push_back("Renegade shows its own code " + shown(kept, i, 3) +
                                " for callers, not \"him\".");
                return;
            }
            ++i;
            continue;
        }
        if (letter == 'S' || letter == 'R' || letter == 'G' || letter == 'H') {
            notes.push_back("Renegade shows its own code " + shown(kept, i, 3) +
                            " for callers, not as typed.");
            return;
        }
        // Two letters or digits may be one of Renegade's own %XY codes.
        const bool mayBeCode = isAlnum(charAt(kept, i + 1)) && isAlnum(charAt(kept, i + 2));
        notes.push_back("Renegade drops the % of " + shown(kept, i, 2) +
                        (mayBeCode ? " unless it starts one of its own codes." : "."));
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
