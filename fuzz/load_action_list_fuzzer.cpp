// ACTIONS.LST as the loader finds it: any bytes, checked, reported and possibly corrected
// through the rewrite; a list that loads is then rewritten by the store alone. The check's
// notes on what callers see are held against the teleconference written out.
#include "commands/load_action_list.h"
#include "commands/renegade_reading.h"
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
#include "teleconference_model.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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

// The notes on one action line, against what the teleconference does with it.
void CheckReading(std::string_view text, int k) {
    using tovik::NoteKind;
    namespace f = tovik::fuzz;
    // The passwords' marks mean the sample values alone.
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(),
        [](char c) { return c == f::SysopMark || c == f::NewUserMark || c == f::BaudMark; }, 'x');
    const std::vector<tovik::ReadingNote> notes = tovik::RenegadeReadingNotes(line, k);
    const auto count = [&](NoteKind kind) {
        return std::count_if(notes.begin(), notes.end(),
                             [kind](const tovik::ReadingNote& n) { return n.kind == kind; });
    };
    const f::Teleconference read = f::Read(line, k, tovik::RenegadeLineLength);
    Require(count(NoteKind::Exec) == (read.exec ? 1 : 0),
            "a door exactly where the sender's line starts with :EXEC once MCI is done");
    const std::array<std::pair<char, std::string_view>, 3> passwords{{
        {f::SysopMark, "the sysop password"},
        {f::NewUserMark, "the new-user password"},
        {f::BaudMark, "the minimum baud override password"},
    }};
    for (const auto& password : passwords) {
        const char mark = password.first;
        const std::string_view words = password.second;
        const bool noted = std::any_of(notes.begin(), notes.end(), [&](const auto& n) {
            return n.kind == NoteKind::Secret && n.text.find(words) != std::string::npos;
        });
        Require(noted == (read.afterMci.find(mark) != std::string::npos),
                "a password is noted exactly where MCI puts it in");
        Require(noted || read.shown.find(mark) == std::string::npos,
                "no password reaches callers unnoted");
    }
    Require(notes.empty() || notes.front().kind == NoteKind::Secret || count(NoteKind::Secret) == 0,
            "the passwords come first");
    if (read.exec) {
        Require(static_cast<std::size_t>(count(NoteKind::Secret) + 1) == notes.size(),
                "a door's line has no note on showing it");
        return;
    }
    const f::Printed shown = f::Print(read.shown);
    const std::size_t whole = f::Print(f::Read(line, k, 0).shown).visible;
    const std::size_t lost = whole > shown.visible ? whole - shown.visible : 0;
    const auto cut = std::find_if(notes.begin(), notes.end(),
                                  [](const auto& n) { return n.kind == NoteKind::Cut; });
    Require((cut != notes.end()) == (lost > 0), "a cut note exactly where callers lose some");
    if (cut != notes.end()) {
        const std::size_t digits = cut->text.find_first_of("0123456789");
        Require(digits != std::string::npos &&
                    std::strtoul(cut->text.c_str() + digits, nullptr, 10) == lost,
                "the cut note starts with what callers lose");
    }
    Require(count(NoteKind::Tab) == (shown.tab ? 1 : 0), "a tab note exactly where one goes out");
    Require(count(NoteKind::Pipe) == (shown.noColour ? 1 : 0),
            "a pipe note exactly where one sets no colour");
}

// Every line of the report but its summary ends with the tag of its kind.
void CheckTags(const std::string& out) {
    constexpr std::array<std::string_view, 18> Tags = {
        "[name-char]", "[name-length]", "[name-case]", "[too-long]", "[line-end]", "[duplicate]",
        "[cut-short]", "[capacity]",    "[command]",   "[secret]",   "[cut]",      "[split]",
        "[exec]",      "[code]",        "[percent]",   "[pipe]",     "[tab]",      "[ctrl-z]"};
    std::size_t start = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        const std::string_view line(out.data() + start, end - start);
        if (end + 1 == out.size()) {
            break; // the summary
        }
        Require(std::any_of(
                    Tags.begin(), Tags.end(),
                    [&](std::string_view tag) { return line.ends_with(" " + std::string(tag)); }),
                "a finding ends with its tag");
        if (line.ends_with(" [cut]")) {
            Require(line.find(": Callers lose the last ") != std::string_view::npos,
                    "a cut finding says what callers lose first");
        }
    }
}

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
    CheckTags(checked.out);
    {
        tovik::IoError error;
        auto file = tovik::HostFile::open((root / "ACTIONS.LST").string(),
                                          tovik::HostFile::Mode::Read, error);
        Require(file.has_value(), "the list opens");
        tovik::LineReader reader(std::move(*file));
        auto table = std::make_unique<tovik::ActionTable>();
        tovik::ScanActionList(reader, *table, [](const tovik::ScannedLine& line) {
            CheckReading(line.text, line.k);
        });
    }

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
        tovik::OwedKey owed(console);
        tovik::LoadActionList(console, dos, *list, owed);
        owed.ask();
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
