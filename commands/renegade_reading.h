#pragma once

#include "console/console.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// What Renegade 1.19's teleconference does with a stored action, where callers get something
// other than the preview shows. Every rule of that reading lives here.

// Renegade keeps this many characters of each line it reads.
inline constexpr std::size_t RenegadeLineLength = 160;

// Short texts, one per difference, for text line `k` (1 to 4); none when the line reaches
// callers as the preview shows it.
std::vector<std::string> RenegadeReadingNotes(std::string_view line, int k);

// Whether callers typing /name in the teleconference would get the action instead of one of
// the teleconference's own commands.
bool IsTeleconferenceCommand(std::string_view name);
// What to tell the sysop about such a name.
std::string TeleconferenceCommandNote(std::string_view name);
// Writes that note as a line when `name` is such a command; the name stays allowed, the
// sysop may mean it. Leaves foreground 3.
void WarnOfTeleconferenceCommand(Console& console, std::string_view name);

} // namespace tovik
