// ACTIONS.LST as the loader finds it: any bytes, checked, reported and possibly corrected
// through the rewrite.
#include "commands/load_action_list.h"
#include "fuzz_support.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_view.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "shell/check_list.h"
#include "store/action_list.h"

#include <memory>

namespace {

using tovik::fuzz::Require;

constexpr const char* ListDir = "C:\\";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path& root = tovik::fuzz::ScratchDir::Get();
    // Every input starts from the same directory: the list and nothing left by a rewrite.
    std::error_code ec;
    for (const char* name : {"ACTIONS.TMP", "ACTIONS.BAK"}) {
        fs::remove(root / name, ec);
    }
    tovik::fuzz::WriteFile(root / "ACTIONS.LST",
                           std::string_view(reinterpret_cast<const char*>(data), size));

    // The check reads the same list without the screen and changes nothing.
    const tovik::CheckResult checked = tovik::CheckListFile((root / "ACTIONS.LST").string());
    Require(checked.status == (checked.findings > 0 ? 1 : 0), "a readable list is checked");

    const tovik::DosView dos(tovik::DriveTable({tovik::Drive{'C', root, {}}}, 'C'));
    tovik::ScriptTerminal terminal;
    tovik::Console console(terminal);
    // Enough keys for the correction pass and a fatal end to run to their last prompt.
    terminal.addText("  ");

    auto list = std::make_unique<tovik::ActionList>();
    list->ListDir = ListDir;
    list->Files =
        tovik::ListFiles{std::string(ListDir) + "ACTIONS.TMP", std::string(ListDir) + "ACTIONS.BAK",
                         std::string(ListDir) + "ACTIONS.LST"};
    try {
        tovik::LoadActionList(console, dos, *list);
    } catch (const tovik::SessionEnded&) {
        Require(checked.fatal > 0, "start-up stops only where the check found a fatal fault");
        return 0; // a fatal end
    }
    Require(checked.fatal == 0, "start-up goes on only where the check found no fatal fault");

    // Came back: every slot in use holds a valid name.
    Require(list->Table.Count >= 0 && list->Table.Count <= tovik::ActionTable::Capacity,
            "slot count in range");
    for (int slot = 1; slot <= list->Table.Count; ++slot) {
        Require(tovik::IsValidName(list->Table.Names(slot)), "loaded names are valid");
    }
    return 0;
}
