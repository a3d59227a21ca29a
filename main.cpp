#include "platform/curses_terminal.h"
#include "platform/dos_drives.h"
#include "platform/dos_exe_path.h"
#include "shell/run_program.h"

#include <clocale>
#include <cstdio>

int main() {
    std::setlocale(LC_ALL, "");
    // The drive table comes first: a bad TOVIK_DRIVES must not touch the screen.
    auto drives = tovik::LoadDriveTable();
    if (!drives.table) {
        std::fprintf(stderr, "tovik: %s\n", drives.error.c_str());
        return 2;
    }
    auto opened = tovik::CursesTerminal::open();
    if (!opened.terminal) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    tovik::Console console(*opened.terminal);
    tovik::Program program(console, tovik::DosView(std::move(*drives.table)),
                           tovik::ExePath().string());
    tovik::RunProgram(program);
}
