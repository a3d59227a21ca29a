#include "store/append_record.h"

#include "store/copy_list.h"
#include "store/rewrite.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace tovik {
namespace {

constexpr std::size_t ScanChunk = 64 * 1024;

std::string recordBytes(const ActionEntry& entry) {
    std::string bytes = entry.Name + "\r\n";
    for (const auto& line : entry.lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// Whether bytes appended to the open list, whose stamp is `stamp`, would start a line of
// their own and be read.
bool appendsCleanly(const StoreFailure& failure, HostFile& file, ActionList& list,
                    const FileStamp& stamp) {
    const auto size = stamp.size;
    if (size == 0) {
        list.NoCtrlZ = stamp;
        return true;
    }
    // After a bare line feed a CR is text, so "\n\r\n" may not end the line: let the
    // rewrite, which reads the list as the loader does, take that case too.
    IoError error;
    std::string tail;
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, 3);
    if (size < 2 || !file.readAt(size - tailSize, tailSize, tail, error) ||
        !tail.ends_with("\r\n") || (tail.size() == 3 && tail[0] == '\n')) {
        if (error.fault() != IoFault::None) {
            failure.ioError(error);
        }
        return false;
    }
    // The same file, unchanged since it was read through: its stamp says so.
    if (list.NoCtrlZ == stamp) {
        return true;
    }
    if (!file.seek(0, error)) {
        failure.ioError(error);
    }
    for (;;) {
        const auto chunk = file.read(ScanChunk, error);
        if (!chunk) {
            failure.ioError(error);
        }
        if (chunk->empty()) {
            list.NoCtrlZ = stamp;
            return true;
        }
        if (chunk->find('\x1A') != std::string::npos) {
            return false;
        }
    }
}

// One write of the whole record, then to disk; on failure nothing half-written stays: a
// list made for the record goes again, one that was there is cut back to `before` bytes.
void appendTo(const StoreFailure& failure, const DosView& dos, HostFile file, ActionList& list,
              bool created, std::uint64_t before) {
    IoError error;
    const std::string record = recordBytes(list.Entry);
    const bool clean = (created || list.NoCtrlZ) && record.find('\x1A') == std::string::npos;
    list.NoCtrlZ.reset();
    if (!file.write(record, error) || !file.flush(error) ||
        (created && !hostfs::SyncDirectoryOf(file.path(), error))) {
        IoError ignored;
        if (created) {
            file.close(ignored);
            dos.Delete(list.Files.Lst, ignored);
        } else {
            file.truncate(before, ignored);
            file.flush(ignored);
        }
        failure.ioError(error);
    }
    FileStamp written;
    IoError unknown; // then the next append reads the list through again
    if (clean && file.stamp(written, unknown)) {
        list.NoCtrlZ = written;
    }
    if (!file.close(error)) {
        failure.ioError(error);
    }
}

// The list made for the record, where nothing has its name (a link leading nowhere has).
void appendToNew(const StoreFailure& failure, const DosView& dos, const std::string& host,
                 ActionList& list, const IoError& missing) {
    bool inUse = false;
    IoError error;
    if (!hostfs::NameInUse(host, inUse, error)) {
        failure.ioError(error);
    }
    if (inUse) {
        failure.ioError(missing);
    }
    auto file = HostFile::open(host, HostFile::Mode::Append, error);
    if (!file) {
        failure.ioError(error);
    }
    appendTo(failure, dos, std::move(*file), list, true, 0);
}

bool appendByRewrite(const StoreFailure& failure, const DosView& dos, ActionList& list) {
    return RewriteList(
               failure, dos, list.Files, list.Loaded,
               NamesAfter(list.Table, {.added = list.Entry.Name}),
               [&](const StoreFailure& rewriting) {
                   CopyList(
                       rewriting, dos, list,
                       [](ListWriter& writer, const std::string& nameLine,
                          const ActionLines& lines) { writer.writeRecord(nameLine, lines); },
                       [&list](ListWriter& writer) {
                           writer.writeRecord(list.Entry.Name, list.Entry);
                       });
                   return true;
               }) == RewriteOutcome::Committed;
}

} // namespace

AppendOutcome AppendRecord(const StoreFailure& failure, const DosView& dos, const std::string& host,
                           ActionList& list) {
    const DosView::Step step(dos);
    AppendOutcome outcome = AppendOutcome::Appended;
    // One open serves the checks and the write.
    IoError error;
    auto file = HostFile::open(host, HostFile::Mode::ReadAppend, error);
    if (!file && error.fault() == IoFault::Missing) {
        appendToNew(failure, dos, host, list, error);
    } else {
        // A list that may be read but not written to can still need the rewrite, which
        // makes a new file: its checks come first, as they would with a list that can.
        std::optional<HostFile> reading;
        IoError readError;
        if (!file) {
            reading = HostFile::open(host, HostFile::Mode::Read, readError);
            if (!reading) {
                failure.ioError(readError);
            }
        }
        HostFile& open = file ? *file : *reading;
        FileStamp stamp;
        if (!open.stamp(stamp, readError)) {
            failure.ioError(readError);
        }
        if (appendsCleanly(failure, open, list, stamp)) {
            if (!file) {
                failure.ioError(error);
            }
            appendTo(failure, dos, std::move(*file), list, false, stamp.size);
        } else {
            file.reset();
            reading.reset();
            if (!appendByRewrite(failure, dos, list)) {
                return AppendOutcome::ChangedMeanwhile;
            }
            outcome = AppendOutcome::Rewritten;
        }
    }
    ++list.Table.Count;
    list.Table.Names(list.Table.Count) = list.Entry.Name;
    return outcome;
}

} // namespace tovik
