/*
 * Writes the new list to the temporary file, either by streaming the current list through a
 * callback or by copying text already in memory. CopyListPicking chooses: the snapshot serves only
 * while the file's stamp still matches, otherwise CopyList reads the list again. Both ways ask
 * pick once per record, in file order.
 */
#include "store/copy_list.h"

#include "platform/dos/dos_io.h"

namespace tovik {

void CopyList(const StoreFailure& failure, const DosView& dos, ActionList& list,
              const RecordCopy& copy, const std::function<void(ListWriter&)>& after) {
    ListReader reader(failure, dos, list.Files.Lst);
    ListWriter writer(failure, dos, list.Files.Tmp);
    std::string nameLine;
    while (!reader.atEnd()) {
        // Scratch is refilled for each record, so a callback must copy any lines it wants to keep.
        if (reader.readRecord(nameLine, list.Scratch) < 4) {
            failure.listError(list.Files.Lst);
        }
        copy(writer, nameLine, list.Scratch);
    }
    if (after) {
        after(writer);
    }
    writer.finish();
}

namespace {

WrittenList copyFromSnapshot(const StoreFailure& failure, const DosView& dos,
                             const ActionList& list, const ListSnapshot& snapshot,
                             const RecordPick& pick, const ActionEntry& replacement) {
    ListWriter writer(failure, dos, list.Files.Tmp);
    WrittenList told;
    told.names.reserve(snapshot.records.size() + 1);
    const std::string_view written = snapshot.written;
    // Records kept in a row go out as one piece.
    std::size_t kept = 0;
    // Where the current record starts, while kept is where the run not yet written starts. With
    // records ending at 100, 180 and 250 and the second dropped, [0, 100) goes out, kept becomes
    // 180, and the last write sends [180, 250).
    std::size_t begin = 0;
    for (const ListSnapshot::Record& record : snapshot.records) {
        const RecordFate fate = pick(record.nameLine);
        if (fate != RecordFate::Keep) {
            // The pending run goes out first, so that a replacement lands in the old record's
            // place.
            writer.writeWritten(written.substr(kept, begin - kept));
            if (fate == RecordFate::Replace) {
                writer.writeRecord(replacement.Name, replacement);
                told.names.push_back(replacement.Name);
            }
            kept = record.end;
        } else {
            told.names.push_back(record.nameLine);
        }
        begin = record.end;
    }
    writer.writeWritten(written.substr(kept));
    writer.finish();
    told.size = writer.size();
    told.stamp = writer.stamp();
    return told;
}

} // namespace

std::optional<WrittenList> CopyListPicking(const StoreFailure& failure, const DosView& dos,
                                           ActionList& list, const ListSnapshot& snapshot,
                                           const RecordPick& pick, const ActionEntry& replacement) {
    FileStamp now;
    IoError error;
    if (!DosFileStamp(dos, list.Files.Lst, now, error)) {
        failure.ioError(error);
    }
    // An incomplete snapshot also takes the long way, where CopyList reports a record cut short.
    if (snapshot.stamp && snapshot.complete && now == *snapshot.stamp) {
        return copyFromSnapshot(failure, dos, list, snapshot, pick, replacement);
    }
    CopyList(failure, dos, list,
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
    // Names, size and stamp were not gathered on this path, and the empty result says so.
    return std::nullopt;
}

} // namespace tovik
