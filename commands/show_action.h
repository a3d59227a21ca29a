#pragma once

#include "console/console.h"
#include "state/scheme_colors.h"
#include "store/action_list.h"

namespace tovik {

// Every name in rows of five, from row 2, in pages of 110; the cursor ends below the list.
void ShowNameList(Console& console, const ActionTable& table);

// The action's name and its four lines under their captions, as callers will see them.
void ShowAction(Console& console, const SchemeColors& colors, const ActionEntry& entry);

} // namespace tovik
