#include "store/find_action.h"

#include "platform/dos/dos_io.h"
#include "platform/dos/dos_name.h"
#include "store/copy_list.h"
#include "store/list_io.h"

#include <cstring>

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

// The snapshot of `bytes`, the whole file, where they are plainly records of five lines each
// ended by CR LF: no NUL or Ctrl-Z, no CR but at a line's end and none right behind a line
// feed. The reader would then take every line as it lies and the writer write it back the
// same, so the bytes are `written` as they are. False, the snapshot left half made, for any
// other file: the reader takes it.
bool splitPlainRecords(ListSnapshot& snapshot, std::string_view name) {
    const std::string_view bytes = snapshot.written;
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr ||
        std::memchr(bytes.data(), '\x1A', bytes.size()) != nullptr) {
        return false;
    }
    std::size_t at = 0;
    // The line starting at `at`, which then moves past its CR LF; false where it is not plain.
    const auto nextLine = [&](std::string_view& line) {
        const std::size_t cr = bytes.find('\r', at);
        if (cr == std::string_view::npos || cr + 1 == bytes.size() || bytes[cr + 1] != '\n' ||
            (cr > at && bytes[cr - 1] == '\n')) {
            return false;
        }
        line = bytes.substr(at, cr - at);
        at = cr + 2;
        return true;
    };
    while (at < bytes.size()) {
        std::string_view nameLine;
        if (!nextLine(nameLine)) {
            return false;
        }
        const bool wanted = !snapshot.found && IsDosUpperOf(nameLine, name);
        for (int k = 1; k <= 4; ++k) {
            std::string_view line;
            if (!nextLine(line)) {
                return false;
            }
            if (wanted) {
                snapshot.shown.Line(k) = line;
            }
        }
        snapshot.found = snapshot.found || wanted;
        snapshot.records.push_back({.nameLine = std::string(nameLine), .end = at});
    }
    snapshot.complete = true;
    snapshot.verbatim = true;
    return true;
}

// The snapshot read line by line, for a file that is not plainly records.
void readRecords(const StoreFailure& failure, const DosView& dos, const ActionList& list,
                 std::string_view name, std::uint64_t size, ListSnapshot& snapshot) {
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
                        reader.position() == size && snapshot.written.size() == size;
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
    snapshot.records.reserve(static_cast<std::size_t>(list.Table.Count) + 1);
    {
        // The whole file in one read, one byte more than its size to see its end, and its
        // records found in those bytes; the line reader only for a file that needs it.
        auto file = OpenDosFile(dos, list.Files.Lst, HostFile::Mode::Read, error);
        if (!file || !file->read(before.size + 1, snapshot.written, error)) {
            failure.ioError(error);
        }
    }
    if (snapshot.written.size() != before.size || !splitPlainRecords(snapshot, name)) {
        const std::size_t reserved = snapshot.records.capacity();
        snapshot = ListSnapshot{};
        snapshot.records.reserve(reserved);
        readRecords(failure, dos, list, name, before.size, snapshot);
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
