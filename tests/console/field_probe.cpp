// Edits one field on the real terminal and prints what came back, for end-to-end checks.
#include "console/field_editor.h"
#include "platform/terminal/open_terminal.h"

#include <clocale>
#include <cstdio>
#include <string>

// The first argument, if any, is the option string (default "U").
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    auto opened = tovik::OpenTerminal();
    if (!opened.terminal) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    tovik::Console console(*opened.terminal);
    console.setColor(7, 0);
    console.clearScreen();
    console.locate(4, 1);
    console.write("Name:");
    tovik::FieldEditorParams field{.row = 5,
                                   .column = 1,
                                   .maxLength = 20,
                                   .width = 10,
                                   .frameFg = 3,
                                   .frameBg = 0,
                                   .textFg = 15,
                                   .textBg = 0,
                                   .options = argc > 1 ? argv[1] : "U"};
    tovik::FieldEditor(console, field);
    console.setColor(7, 0);
    console.locate(7, 1);
    console.write("RESULT=[" + field.text + "] EXIT=" + std::to_string(field.exitCode));
    console.exit(tovik::ExitStatus::Success);
}
