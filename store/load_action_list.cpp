#include "store/load_action_list.h"

#include "console/banner.h"
#include "store/list_io.h"
#include "store/safe_rewrite.h"

#include <string>
#include <unordered_map>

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

struct Faults {
    bool correctable = false;
    bool fatal = false;
};

Faults checkList(Console& console, const DosView& dos, ActionList& list) {
    ActionTable& table = list.Table;
    Faults faults;
    ListReader reader(console, dos, list.Files.Lst);
    // How many slots hold each name so far: the duplicate test without comparing every
    // pair.
    std::unordered_map<std::string, int> earlier;
    earlier.reserve(ActionTable::Capacity);
    ActionLines lines;
    bool overCapacity = false;
    while (!reader.atEnd()) {
        const std::string nameLine = reader.readLine();
        const std::string canonical = CanonicalName(nameLine);
        if (nameLine != canonical) {
            faults.correctable = true;
        }
        const std::string slotName = canonical.substr(0, MaxNameLength);
        const bool fits = table.Count < ActionTable::Capacity;
        if (fits) {
            table.Names(table.Count + 1) = slotName;
        } else if (!overCapacity) {
            report(console, nameLine, " is more than the", ActionTable::Capacity,
                   "actions a list can hold!");
            faults.fatal = true;
            overCapacity = true;
        }
        if (HasForbiddenNameChar(nameLine)) {
            report(console, nameLine, " is a bad ACTION name!");
            faults.fatal = true;
        }
        if (nameLine.empty() || nameLine.size() > MaxNameLength) {
            report(console, nameLine, " is a bad ACTION name!");
            faults.fatal = true;
        }
        for (int k = 1; k <= 4; ++k) {
            if (reader.atEnd()) {
                report(console, nameLine, " ends ubruptly with", k - 1, "actions lines!");
                faults.fatal = true;
                return faults;
            }
            if (nameLine.empty()) {
                break; // the next line is read as a name line
            }
            const std::string_view line = reader.readLineView();
            if (line.size() > MaxLineLength) {
                report(console, nameLine, " has too long of action", k, "!");
                faults.correctable = true;
            }
            // Only the last line of a file can end in a line feed; written back with its
            // CR LF it would swallow whatever follows it. Repaired silently. (A CR read
            // from the file is always right behind a line feed, so that is all to check.)
            if (!line.empty() && line.back() == '\n') {
                faults.correctable = true;
            }
        }
        // Compared as the correction would write them: names that differ only in case
        // would become two records of one name, which the next start refuses.
        if (const auto found = earlier.find(slotName); found != earlier.end()) {
            for (int i = 0; i < found->second; ++i) {
                report(console, nameLine, " is duplicated!");
            }
            faults.fatal = true;
        }
        if (fits) {
            ++earlier[slotName];
            ++table.Count;
        }
    }
    return faults;
}

[[noreturn]] void fatalEnd(Console& console, const DosView& dos, const ListFiles& files) {
    console.endLine();
    console.setColor(2, 0);
    console.writeLine("An error was found in ACTIONS.LST that requires fixing!");
    if (dos.FileExists(files.Bak)) {
        console.writeLine(
            "ACTIONS.BAK exists if you want to exit and replace ACTIONS.LST with it.");
    }
    console.setColor(3, 0);
    console.writeLine("Do you wish to exit? ");
    console.writeLine(
        "I'm sorry, the programming hasn't finished.  Correct these problems yourself!");
    PressAnyKey(console);
    ExitProgram(console, ExitStatus::Failure);
}

// Only correctable faults: every record has a valid name and four text lines.
void correct(Console& console, const DosView& dos, ActionList& list) {
    console.setColor(ReportColour, 0);
    console.endLine();
    console.write("Correcting ACTIONS.LST right now!");
    ActionTable& table = list.Table;
    table.Count = 0;
    {
        ListReader reader(console, dos, list.Files.Lst);
        ListWriter writer(console, dos, list.Files.Tmp);
        std::string nameLine;
        ActionLines lines;
        while (!reader.atEnd()) {
            reader.readRecord(nameLine, lines);
            const std::string name = CanonicalName(nameLine);
            for (auto& line : lines.lines) {
                if (line.size() > MaxLineLength) {
                    line.resize(MaxLineLength);
                }
                line = StorableLine(line);
            }
            ++table.Count;
            table.Names(table.Count) = name;
            writer.writeRecord(name, lines);
        }
        writer.finish();
    }
    CommitRewrite(console, dos, list.Files);
    PressAnyKey(console);
}

} // namespace

void LoadActionList(Console& console, const DosView& dos, ActionList& list) {
    list.Table.Count = 0;
    if (!dos.FileExists(list.Files.Lst)) {
        return;
    }
    console.setColor(ReportColour, 0);
    console.write("Loading ACTIONS.LST right now!");
    const Faults faults = checkList(console, dos, list);
    if (faults.fatal) {
        fatalEnd(console, dos, list.Files);
    }
    if (faults.correctable) {
        correct(console, dos, list);
    }
}

} // namespace tovik
