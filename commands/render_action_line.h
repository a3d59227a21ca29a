#pragma once

#include "commands/scheme_colors.h"
#include "console/console.h"

#include <string_view>

namespace tovik {

// Writes an action line as callers will see it: ^d, |nn and the placeholders %S, %R, %G
// and %H are turned into colours and words, everything else is shown as typed. Starts in
// colour 1 of the scheme at the cursor and ends the last row written; the colour set last
// stays.
void RenderActionLine(Console& console, const SchemeColors& colors, std::string_view line);

} // namespace tovik
