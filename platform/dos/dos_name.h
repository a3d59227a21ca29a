#pragma once

#include <string>
#include <string_view>

namespace tovik {

// A character DOS takes in a file name: printable ASCII above the blank, except the
// separators, wildcards and | + , / : ; < = > [ ] and DEL.
bool IsDosNameChar(char c);

// An 8.3 name of those characters: 1 to 8 of them, optionally a dot and 1 to 3 more.
// Lower-case letters count as their upper-case forms, as DOS shows them.
bool IsDosName(std::string_view name);

// Upper-cases a-z and nothing else, as DOS does.
char DosUpper(char c);
std::string DosUpper(std::string_view text);
// DosUpper(text) == upper, without building the upper-cased copy.
bool IsDosUpperOf(std::string_view text, std::string_view upper);

} // namespace tovik
