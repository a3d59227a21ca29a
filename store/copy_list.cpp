#include "store/copy_list.h"

#include "console/banner.h"
#include "platform/dos_io.h"

namespace tovik {

void CopyList(Console& console, const DosView& dos, ActionList& list, const RecordCopy& copy,
              const std::function<void(ListWriter&)>& after) {
    ListReader reader(console, dos, list.Files.Lst);
    ListWriter writer(console, dos, list.Files.Tmp);
    std::string nameLine;
    while (!reader.atEnd()) {
        if (reader.readRecord(nameLine, list.Scratch) < 4) {
            ListError(console, list);
        }
        copy(writer, nameLine, list.Scratch);
    }
    if (after) {
        after(writer);
    }
    writer.finish();
}

namespace {

void copyFromSnapshot(Console& console, const DosView& dos, const ActionList& list,
                      const ListSnapshot& snapshot, const RecordPick& pick,
                      const ActionEntry& replacement) {
    ListWriter writer(console, dos, list.Files.Tmp);
    const std::string_view written = snapshot.written;
    // Records kept in a row go out as one piece.
    std::size_t kept = 0;
    std::size_t begin = 0;
    for (const ListSnapshot::Record& record : snapshot.records) {
        const RecordFate fate = pick(record.nameLine);
        if (fate != RecordFate::Keep) {
            writer.writeWritten(written.substr(kept, begin - kept));
            if (fate == RecordFate::Replace) {
                writer.writeRecord(replacement.Name, replacement);
            }
            kept = record.end;
        }
        begin = record.end;
    }
    writer.writeWritten(written.substr(kept));
    writer.finish();
}

} // namespace

void CopyListPicking(Console& console, const DosView& dos, ActionList& list,
                     const ListSnapshot& snapshot, const RecordPick& pick,
                     const ActionEntry& replacement) {
    if (snapshot.stamp && snapshot.complete &&
        DosFileStamp(dos, list.Files.Lst) == *snapshot.stamp) {
        copyFromSnapshot(console, dos, list, snapshot, pick, replacement);
        return;
    }
    CopyList(console, dos, list,
             [&](ListWriter& writer, const std::string& nameLine, const ActionLines& lines) {
                 switch (pick(nameLine)) {
                 case RecordFate::Keep:
                     writer.writeRecord(nameLine, lines);
                     break;
                 case RecordFate::Replace:
                     writer.writeRecord(replacement.Name, replacement);
                     break;
                 case RecordFate::Drop:
                     break;
                 }
             });
}

void ListError(Console& console, const ActionList& list) {
    console.writeLine("ERROR IN " + list.Files.Lst);
    PressAnyKey(console);
    ExitProgram(console, ExitStatus::Failure);
}

} // namespace tovik
