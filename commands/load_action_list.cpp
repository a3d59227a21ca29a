#include "commands/load_action_list.h"

#include "commands/screen_failure.h"
#include "console/banner.h"
#include "console/fatal_error.h"
#include "platform/dos/dos_io.h"
#include "platform/files/list_lock.h"
#include "store/list_correction.h"
#include "store/list_io.h"
#include "store/list_scan.h"
#include "store/safe_rewrite.h"

#include <string>

namespace tovik {
namespace {

constexpr int NameColour = 3;
constexpr int ReportColour = 11;

// Each report starts a line of its own: the name line as read, then what is wrong with it.
void report(Console& console, std::string_view nameLine, std::string_view text) {
    console.endLine();
    console.setColor(NameColour, 0);
    console.write(nameLine);
    console.setColor(ReportColour, 0);
    console.write(text);
}

void report(Console& console, std::string_view nameLine, std::string_view before, int number,
            std::string_view after) {
    report(console, nameLine, before);
    console.writeNumber(number);
    console.write(after);
}

// The loading pass's report of one finding; silent repairs give none.
void report(Console& console, const ListFinding& finding) {
    const std::string& nameLine = finding.nameLine;
    switch (finding.kind) {
    case FindingKind::OverCapacity:
        report(console, nameLine, " is more than the", ActionTable::Capacity,
               "actions a list can hold!");
        break;
    case FindingKind::BadNameCharacter:
    case FindingKind::BadNameLength:
        report(console, nameLine, " is a bad ACTION name!");
        break;
    case FindingKind::LineTooLong:
        report(console, nameLine, " has too long of action", finding.number, "!");
        break;
    case FindingKind::Duplicate:
        // Each equal earlier record gives its own report.
        for (int i = 0; i < finding.number; ++i) {
            report(console, nameLine, " is duplicated!");
        }
        break;
    case FindingKind::CutShort:
        report(console, nameLine, " ends ubruptly with", finding.number, "actions lines!");
        break;
    case FindingKind::NameNotCanonical:
    case FindingKind::LineNotStorable:
        break;
    }
}

ListScan checkList(Console& console, const DosView& dos, ActionList& list) {
    IoError error;
    auto file = OpenDosFile(dos, list.Files.Lst, HostFile::Mode::Read, error);
    if (!file) {
        FatalError(console, error);
    }
    LineReader reader(std::move(*file));
    ListScan scan = ScanActionList(reader, list.Table);
    for (const ListFinding& finding : scan.findings) {
        report(console, finding);
    }
    if (scan.error) {
        FatalError(console, *scan.error);
    }
    return scan;
}

[[noreturn]] void fatalEnd(Console& console, const DosView& dos, const ListFiles& files,
                           std::string_view unwritten) {
    console.endLine();
    if (!unwritten.empty()) {
        console.setColor(ReportColour, 0);
        console.writeLine(unwritten);
    }
    console.setColor(2, 0);
    console.writeLine("An error was found in ACTIONS.LST that requires fixing!");
    bool bakThere = false;
    IoError error;
    if (!dos.FileExists(files.Bak, bakThere, error)) {
        FatalError(console, error);
    }
    if (bakThere) {
        console.writeLine(
            "ACTIONS.BAK exists if you want to exit and replace ACTIONS.LST with it.");
    }
    console.setColor(3, 0);
    console.writeLine("Do you wish to exit? ");
    console.writeLine(
        "I'm sorry, the programming hasn't finished.  Correct these problems yourself!");
    // The operator may take a while: other copies need not wait for a list left as it was.
    GiveBackListLocks();
    PressAnyKey(console);
    ExitProgram(console, ExitStatus::Failure);
}

// Only correctable faults: every record has a valid name and four text lines. False when
// another program changed the list meanwhile: it holds that program's version.
bool correct(Console& console, const DosView& dos, ActionList& list, OwedKey& owed) {
    console.setColor(ReportColour, 0);
    console.endLine();
    console.write("Correcting ACTIONS.LST right now!");
    const RewriteOutcome outcome = CorrectList(ScreenFailure(console, &owed), dos, list);
    owed.owe();
    return outcome == RewriteOutcome::Committed;
}

} // namespace

void LoadActionList(Console& console, const DosView& dos, ActionList& list, OwedKey& owed,
                    std::string_view unwritten) {
    list.Table.Count = 0;
    bool listThere = false;
    IoError error;
    if (!dos.FileExists(list.Files.Lst, listThere, error)) {
        FatalError(console, error);
    }
    if (!listThere) {
        return;
    }
    console.setColor(ReportColour, 0);
    console.write("Loading ACTIONS.LST right now!");
    const ListScan scan = checkList(console, dos, list);
    if (scan.fatal) {
        fatalEnd(console, dos, list.Files, unwritten);
    }
    if (scan.correctable && !correct(console, dos, list, owed)) {
        // Read again what the other program left, as at a fresh start.
        console.endLine();
        console.writeLine("ACTIONS.LST was changed by another program while it was corrected.");
        LoadActionList(console, dos, list, owed, unwritten);
    }
}

} // namespace tovik
