#include "shell/main_menu.h"

#include "commands/alphabetize_command.h"
#include "commands/change_commands.h"
#include "commands/list_guard.h"
#include "commands/screen_failure.h"
#include "commands/view_command.h"
#include "console/banner.h"
#include "console/crunched_screen.h"
#include "platform/dos/dos_name.h"
#include "shell/setup.h"
#include "store/printable_list.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tovik {
namespace {

constexpr int MenuOffset = 480; // row 4, column 1

// What the menu does once a command is done.
enum class AfterCommand { Menu, Restart };

AfterCommand Quit(Program& program) {
    TitleBanner(program.console);
    program.console.locate(4, 1);
    ExitProgram(program.console, ExitStatus::Success);
}

// When no other copy is changing the list this moment, the table is read again if the list
// on disk changed; it never waits here. The notice's key comes once the lock is given back.
void Freshen(Program& program) {
    OwedKey owed(program.console);
    if (const auto lock = TryListLock(program.dos, program.List)) {
        ReloadIfChanged(program.console, program.dos, program.List, owed);
    }
    owed.ask();
}

// A command that changes the list starts from the list as it is on disk now. Each change
// takes the lock itself, only while it is written, and reads the list again then if it must.
template <void (*Command)(Program&)> AfterCommand Changing(Program& program) {
    Freshen(program);
    Command(program);
    return AfterCommand::Menu;
}

// The printable list is written from the table in one step, the lock held throughout, so
// that no change comes between. A list read again first is shown, its key asked with the
// lock given back, and then looked at once more.
template <void (*Command)(Program&)> AfterCommand Locked(Program& program) {
    ActionList& list = program.List;
    for (;;) {
        OwedKey owed(program.console);
        {
            const auto lock = TakeListLock(program.console, program.dos, list, OnGivingUp::Return);
            if (!lock) {
                return AfterCommand::Menu;
            }
            if (!ReloadIfChanged(program.console, program.dos, list, owed)) {
                Command(program);
                return AfterCommand::Menu;
            }
        }
        owed.ask();
    }
}

// Viewing writes nothing and never waits for another copy; it starts from the list on
// disk, so that it finds what another copy left.
AfterCommand Viewing(Program& program) {
    Freshen(program);
    ViewCommand(program);
    return AfterCommand::Menu;
}

void Alphabetize(Program& program) {
    AlphabetizeCommand(program.console, program.dos, program.List, program.Prompts);
}

void MakeList(Program& program) {
    MakeActionList(ScreenFailure(program.console), program.dos, program.List.Table,
                   program.Dirs.MiscDir, program.Config.RenegadeVersion);
}

// Setup never comes back to the menu: start-up runs again, saved or not.
AfterCommand RunSetup(Program& program) {
    Setup(program);
    return AfterCommand::Restart;
}

struct MenuCommand {
    char key;
    AfterCommand (*run)(Program&);
};

// Commands by key, in the box's order.
constexpr std::array<MenuCommand, 8> Commands = {{
    {'M', Locked<MakeList>},
    {'A', Changing<Alphabetize>},
    {'L', Viewing},
    {'C', Changing<CreateCommand>},
    {'E', Changing<EditCommand>},
    {'D', Changing<DeleteCommand>},
    {'S', RunSetup},
    {'Q', Quit},
}};

char upperCase(DosKey key) {
    if (key.isExtended()) {
        return 0;
    }
    return DosUpper(static_cast<char>(key.ch));
}

} // namespace

void MainMenu(Program& program) {
    Console& console = program.console;
    for (;;) {
        TitleBanner(console);
        ShowCrunched(console, MenuImage(), MenuOffset);
        console.hideCursor();
        const MenuCommand* command = nullptr;
        while (command == nullptr) {
            const char key = upperCase(console.waitKey());
            const auto* found = std::find_if(Commands.begin(), Commands.end(),
                                             [key](const MenuCommand& c) { return c.key == key; });
            if (found != Commands.end()) {
                command = found;
            }
        }
        console.showCursor();
        if (command->run(program) == AfterCommand::Restart) {
            return;
        }
    }
}

} // namespace tovik
