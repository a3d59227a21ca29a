// ACTIONS.LST as the loader finds it: any bytes, checked, reported and possibly corrected
// through the rewrite; a list that loads is then rewritten by the store alone.
#include "commands/load_action_list.h"
#include "fuzz_support.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_view.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "shell/check_list.h"
#include "store/action_list.h"
#include "store/copy_list.h"
#include "store/list_scan.h"
#include "store/safe_rewrite.h"
#include "store/store_failure.h"

#include <memory>

namespace {

using tovik::fuzz::Require;

constexpr const char* ListDir = "C:\\";

// The store without a screen: a rewrite of a list that loaded has no reason to fail.
class NoFailure final : public tovik::StoreFailure {
public:
    [[noreturn]] void ioError(const tovik::IoError& error) const override {
        std::fprintf(stderr, "%s\n", error.message().c_str());
        Require(false, "the store rewrites a loaded list without an I/O error");
        std::abort();
    }
    [[noreturn]] void listError(std::string_view) const override {
        Require(false, "a loaded list holds what its table says");
        std::abort();
    }
    void notice(std::string_view) const override {}
    void noticesDone() const override {}
};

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

    // Record by record into ACTIONS.TMP and in place: the list reads back clean, with the
    // same names in the same order.
    const NoFailure failure;
    tovik::CopyList(failure, dos, *list,
                    [](tovik::ListWriter& writer, const std::string& nameLine,
                       const tovik::ActionLines& lines) { writer.writeRecord(nameLine, lines); });
    tovik::CommitRewrite(failure, dos, list->Files);
    tovik::IoError error;
    auto file =
        tovik::HostFile::open((root / "ACTIONS.LST").string(), tovik::HostFile::Mode::Read, error);
    Require(file.has_value(), "the rewritten list opens");
    tovik::LineReader reader(std::move(*file));
    auto again = std::make_unique<tovik::ActionTable>();
    const tovik::ListScan scan = tovik::ScanActionList(reader, *again);
    Require(!scan.error && scan.findings.empty(), "the rewritten list is clean");
    Require(again->Count == list->Table.Count, "the rewrite keeps every record");
    for (int slot = 1; slot <= again->Count; ++slot) {
        Require(again->Names(slot) == list->Table.Names(slot), "the rewrite keeps the order");
    }
    return 0;
}
