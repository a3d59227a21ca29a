#include "store/find_action.h"

#include "platform/dos/dos_io.h"
#include "platform/dos/dos_name.h"
#include "store/copy_list.h"
#include "store/list_io.h"

namespace tovik {
namespace {

// The line just read, as the list writer writes it; false when the writer changes it.
bool appendWritten(std::string& written, const ListReader& reader, std::string_view line) {
    if (reader.lastLineStorable()) {
        // Its CR LF follows it in the reader's memory: one append for both.
        written.append(line.data(), line.size() + 2);
        return true;
    }
    const bool asRead = IsStorableLine(line);
    if (asRead) {
        written += line;
    } else {
        AppendStorableLine(written, line);
    }
    written += "\r\n";
    return asRead;
}

} // namespace

void FindActionInFile(const StoreFailure& failure, const DosView& dos, ActionList& list,
                      std::string_view name) {
    {
        ListReader reader(failure, dos, list.Files.Lst);
        while (!reader.atEnd()) {
            // Only the wanted record's lines are kept; the others are only counted.
            const bool wanted = DosUpper(reader.readLineView()) == name;
            int read = 0;
            for (; read < 4 && !reader.atEnd(); ++read) {
                const std::string_view line = reader.readLineView();
                if (wanted) {
                    list.Entry.Line(read + 1) = line;
                }
            }
            if (read < 4) {
                break;
            }
            if (wanted) {
                return;
            }
        }
    }
    failure.listError(list.Files.Lst);
}

ListSnapshot ReadListSnapshot(const StoreFailure& failure, const DosView& dos,
                              const ActionList& list, std::string_view name) {
    const DosView::Step step(dos);
    ListSnapshot snapshot;
    IoError error;
    FileStamp before;
    if (!DosFileStamp(dos, list.Files.Lst, before, error)) {
        failure.ioError(error);
    }
    {
        ListReader reader(failure, dos, list.Files.Lst);
        snapshot.written.reserve(reader.size());
        bool cutShort = false;
        bool asRead = true;
        while (!reader.atEnd()) {
            const std::string_view nameLine = reader.readLineView();
            const bool wanted = !snapshot.found && IsDosUpperOf(nameLine, name);
            ListSnapshot::Record record{.nameLine = std::string(nameLine)};
            asRead = appendWritten(snapshot.written, reader, nameLine) && asRead;
            int read = 0;
            for (; read < 4 && !reader.atEnd(); ++read) {
                const std::string_view line = reader.readLineView();
                if (wanted) {
                    snapshot.shown.Line(read + 1) = line;
                }
                asRead = appendWritten(snapshot.written, reader, line) && asRead;
            }
            if (read < 4) {
                // As the rewrite would find it: left to it, which reads the file again.
                cutShort = true;
                break;
            }
            snapshot.found = snapshot.found || wanted;
            record.end = snapshot.written.size();
            snapshot.records.push_back(std::move(record));
        }
        snapshot.complete = !cutShort;
        // Every line kept as it was, no NUL skipped, and the file read to its end: a line
        // ends in at most the CR LF its written form adds, so equal sizes leave no line
        // ended otherwise, and `written` is the file's own bytes.
        snapshot.verbatim = snapshot.complete && asRead && reader.nulsSkipped() == 0 &&
                            reader.position() == before.size &&
                            snapshot.written.size() == before.size;
    }
    FileStamp after;
    if (!DosFileStamp(dos, list.Files.Lst, after, error)) {
        failure.ioError(error);
    }
    if (after.exists && after == before) {
        snapshot.stamp = after;
    }
    return snapshot;
}

ListSnapshot FindActionForChange(const StoreFailure& failure, const DosView& dos, ActionList& list,
                                 std::string_view name) {
    ListSnapshot snapshot = ReadListSnapshot(failure, dos, list, name);
    if (!snapshot.found) {
        failure.listError(list.Files.Lst);
    }
    list.Entry.lines = snapshot.shown.lines;
    return snapshot;
}

} // namespace tovik
