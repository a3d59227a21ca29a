#include "console/banner.h"
#include "platform/curses_terminal.h"
#include "shell/main_menu.h"

#include <clocale>
#include <cstdio>

int main() {
    std::setlocale(LC_ALL, "");
    auto opened = tovik::CursesTerminal::open();
    if (!opened.terminal) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    tovik::Console console(*opened.terminal);
    tovik::Program program(console);
    tovik::TitleBanner(console);
    tovik::MainMenu(program);
    return 0;
}
