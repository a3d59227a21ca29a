/*
 * Alternates start-up with the screen it asks for, so settings left by Setup are checked afresh.
 */
#include "shell/run_program.h"

#include "shell/main_menu.h"
#include "shell/setup.h"
#include "shell/startup.h"

namespace tovik {

void RunProgram(Program& program) {
    for (;;) {
        if (StartUp(program) == StartUpResult::Setup) {
            Setup(program);
        } else {
            MainMenu(program);
        }
    }
}

} // namespace tovik
