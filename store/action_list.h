#pragma once

#include "platform/files/host_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The names of the actions, in file order (or sorted): slots 1 to Count are in use.
class ActionTable {
public:
    static constexpr int Capacity = 2000;

    std::string& Names(int slot) { return names_[index(slot)]; }
    const std::string& Names(int slot) const { return names_[index(slot)]; }

    int Count = 0;

private:
    static std::size_t index(int slot) { return static_cast<std::size_t>(slot - 1); }

    std::array<std::string, Capacity> names_;
};

// The four text lines of an action: the sender's, everybody else's (a receiver was named),
// everybody's (no receiver), the receiver's.
struct ActionLines {
    std::array<std::string, 4> lines;

    std::string& Line(int k) { return lines[static_cast<std::size_t>(k - 1)]; }
    const std::string& Line(int k) const { return lines[static_cast<std::size_t>(k - 1)]; }
};

// The one action being shown or edited.
struct ActionEntry : ActionLines {
    std::string Name;
};

// The DOS names of the action list and its two companions, all in ListDir.
struct ListFiles {
    std::string Tmp;
    std::string Bak;
    std::string Lst;
};

// Everything the store keeps for the run.
struct ActionList {
    std::string ListDir;
    ListFiles Files;
    ActionTable Table;
    ActionEntry Entry;
    ActionLines Scratch; // carries the other records through a rewrite
    // ACTIONS.LST as the table was loaded from it or last written; none for a table that
    // was never loaded from the file.
    std::optional<FileStamp> Loaded;
    // ACTIONS.LST when it was last read through, or written by an append, and held no ^Z
    // (which would hide what is appended behind it).
    std::optional<FileStamp> NoCtrlZ;
};

inline constexpr std::size_t MaxNameLength = 15;
inline constexpr std::size_t MaxLineLength = 256;
inline constexpr std::string_view ForbiddenNameChars = " ^%|";

// A name line with blanks removed from both ends, as it is before CanonicalName's upper case.
std::string_view UnpaddedName(std::string_view line);
// A name line with blanks removed from both ends and a-z made upper case.
std::string CanonicalName(std::string_view line);
// Whether the line holds a blank, ^, % or |.
bool HasForbiddenNameChar(std::string_view line);
// A name of 1 to 15 characters without blank, ^, % or |.
bool IsValidName(std::string_view name);
// A line as it can be written so that it reads back as itself and nothing more: a CR is
// text only right after a line feed, and a line feed at the very end would make the CR LF
// behind it text, so that the next record ran into it. Such CRs (left by editing around
// a line feed) and trailing line feeds are dropped; every other line is returned whole.
std::string StorableLine(std::string_view line);
// Whether StorableLine would return the line whole; nothing is copied.
bool IsStorableLine(std::string_view line);
// StorableLine(line) appended to `out`.
void AppendStorableLine(std::string& out, std::string_view line);

} // namespace tovik
