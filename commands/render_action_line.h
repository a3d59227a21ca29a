#pragma once

#include "console/console.h"
#include "state/scheme_colors.h"

#include <optional>
#include <string_view>

namespace tovik {

// Writes an action line as callers will see it: ^d, |nn and the placeholders %S, %R, %G
// and %H are turned into colours and words, everything else is shown as typed. Starts in
// colour 1 of the scheme at the cursor and ends the last row written; the colour set last
// stays.
void RenderActionLine(Console& console, const SchemeColors& colors, std::string_view line);

// The same within `rows` rows from the cursor's row, never scrolling the screen: rows past
// them are not written. Gives how many rows the whole line takes; the cursor ends at column
// 1 of the row after the last one written (the last row of the screen at most).
int RenderActionLineInRows(Console& console, const SchemeColors& colors, std::string_view line,
                           int rows);

// The word a placeholder at the front of `rest` (a % and its letter) is shown as; none
// when `rest` starts no placeholder.
std::optional<std::string_view> PlaceholderWord(std::string_view rest);

} // namespace tovik
