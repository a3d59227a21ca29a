#pragma once

#include "console/console.h"

#include <string>

namespace tovik {

// One framed, sideways-scrolling text field. Inputs are read on entry; cursorCol,
// firstVisible, overwrite and text are written back, so a second call resumes where the
// user left off; exitCode tells how the edit ended (see console/exit_codes.h).
struct FieldEditorParams {
    int row = 1;
    int column = 1; // the opening bracket; the window starts one column to its right
    int maxLength = 1;
    int width = 1;        // characters the window shows
    int cursorCol = 1;    // in the window, 1 to width + 1
    int firstVisible = 1; // position in the text of the window's first character
    int frameFg = 3;
    int frameBg = 0;
    int textFg = 15;
    int textBg = 0;
    // Elements separated by ";": T trim, U/u upper/lower case, E edge exits, e edge and
    // change exits, S show only, s keep frame, I overwrite, P plain; "+" or "-" takes the
    // rest of the string as the allowed or refused characters.
    std::string options{};
    std::string escapeText{}; // what text becomes on Esc
    std::string text{};
    // Typing replaces the character under the cursor. The I option starts so as well.
    bool overwrite = false;
    int exitCode = 0;
};

// Edits `field.text` on the screen until a key ends the edit, or only draws the field
// under the show-only option.
void FieldEditor(Console& console, FieldEditorParams& field);

} // namespace tovik
