#include "store/alphabetize.h"

#include "console/banner.h"
#include "platform/dos_name.h"
#include "store/list_guard.h"
#include "store/list_io.h"
#include "store/safe_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace tovik {
namespace {

bool comesBefore(const std::string& a, const std::string& b) {
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

} // namespace

void SortNames(ActionTable& table) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(table.Count));
    for (int i = 1; i <= table.Count; ++i) {
        names.push_back(std::move(table.Names(i)));
    }
    std::stable_sort(names.begin(), names.end(), comesBefore);
    for (int i = 1; i <= table.Count; ++i) {
        table.Names(i) = std::move(names[static_cast<std::size_t>(i - 1)]);
    }
}

// One pass to find where each record starts, then one read per record in sorted order:
// the same file as looking every name up from the start, without reading it n times.
bool WriteSortedList(Console& console, const DosView& dos, ActionList& list) {
    ListWriter writer(console, dos, list.Files.Tmp);
    ListReader reader(console, dos, list.Files.Lst);
    std::unordered_map<std::string, std::vector<std::uint64_t>> records;
    std::string nameLine;
    while (!reader.atEnd()) {
        const std::uint64_t start = reader.position();
        if (reader.readRecord(nameLine, list.Entry) < 4) {
            break; // nothing behind a record cut short can be reached
        }
        records[DosUpper(nameLine)].push_back(start);
    }
    std::unordered_map<std::string, std::size_t> taken;
    for (int i = 1; i <= list.Table.Count; ++i) {
        const std::string& name = list.Table.Names(i);
        const auto found = records.find(name);
        std::size_t& k = taken[name];
        if (found == records.end() || k >= found->second.size()) {
            return false;
        }
        reader.seek(found->second[k++]);
        reader.readRecord(nameLine, list.Entry);
        writer.writeRecord(name, list.Entry);
    }
    writer.finish();
    return true;
}

void AlphabetizeCommand(Console& console, const DosView& dos, ActionList& list,
                        PromptState& prompts) {
    TitleBanner(console);
    console.setForeground(3);
    console.write("ALPHABETIZE preparing ...");
    SortNames(list.Table);
    console.endLine();
    console.write("Save as sorted? ");
    prompts.yesNoAnswer = 2;
    YesNoPrompt(console, prompts);
    // Without a list there is nothing to rewrite, and an empty file must not appear.
    if (prompts.yesNoAnswer != 1 || !dos.FileExists(list.Files.Lst)) {
        return;
    }
    // Another program may have changed the list while the operator was asked: the sort
    // would leave out what it added.
    if (ReloadIfChanged(console, dos, list)) {
        return;
    }
    console.write("Reformating ACTIONS.LST ...");
    if (!WriteSortedList(console, dos, list)) {
        console.endLine();
        console.writeLine(list.Files.Lst + " has an error!");
        PressAnyKey(console);
        ExitProgram(console, ExitStatus::Failure);
    }
    CommitRewrite(console, dos, list.Files);
    NoteListLoaded(dos, list);
    console.endLine();
    PressAnyKey(console);
}

} // namespace tovik
