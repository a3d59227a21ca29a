#include "store/append_record.h"

#include "platform/dos/dos_io.h"
#include "store/copy_list.h"
#include "store/rewrite.h"

#include <algorithm>
#include <cstdint>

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

// Whether bytes appended to the list would start a line of their own and be read.
bool appendsCleanly(const StoreFailure& failure, const DosView& dos, ActionList& list) {
    IoError error;
    auto file = OpenDosFile(dos, list.Files.Lst, HostFile::Mode::Read, error);
    FileStamp stamp;
    if (!file || !file->stamp(stamp, error)) {
        failure.ioError(error);
    }
    const auto size = stamp.size;
    if (size == 0) {
        list.NoCtrlZ = stamp;
        return true;
    }
    // After a bare line feed a CR is text, so "\n\r\n" may not end the line: let the
    // rewrite, which reads the list as the loader does, take that case too.
    std::string tail;
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, 3);
    if (size < 2 || !file->readAt(size - tailSize, tailSize, tail, error) ||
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
    if (!file->seek(0, error)) {
        failure.ioError(error);
    }
    for (;;) {
        const auto chunk = file->read(ScanChunk, error);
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

void appendInPlace(const StoreFailure& failure, const DosView& dos, ActionList& list,
                   bool created) {
    IoError error;
    auto file = OpenDosFile(dos, list.Files.Lst, HostFile::Mode::Append, error);
    const auto before = file ? file->size(error) : std::nullopt;
    if (!before) {
        failure.ioError(error);
    }
    // One write of the whole record, then to disk; on failure nothing half-written stays.
    const std::string record = recordBytes(list.Entry);
    const bool clean = (created || list.NoCtrlZ) && record.find('\x1A') == std::string::npos;
    list.NoCtrlZ.reset();
    if (!file->write(record, error) || !file->flush(error) ||
        (created && !SyncDosDirectoryOf(dos, list.Files.Lst, error))) {
        IoError ignored;
        if (created) {
            file->close(ignored);
            dos.Delete(list.Files.Lst, ignored);
        } else {
            file->truncate(*before, ignored);
            file->flush(ignored);
        }
        failure.ioError(error);
    }
    FileStamp written;
    IoError unknown; // then the next append reads the list through again
    if (clean && file->stamp(written, unknown)) {
        list.NoCtrlZ = written;
    }
    if (!file->close(error)) {
        failure.ioError(error);
    }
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

bool AppendRecord(const StoreFailure& failure, const DosView& dos, ActionList& list) {
    const DosView::Step step(dos);
    bool exists = false;
    IoError error;
    if (!dos.FileExists(list.Files.Lst, exists, error)) {
        failure.ioError(error);
    }
    if (exists && !appendsCleanly(failure, dos, list)) {
        if (!appendByRewrite(failure, dos, list)) {
            return false;
        }
    } else {
        appendInPlace(failure, dos, list, !exists);
    }
    ++list.Table.Count;
    list.Table.Names(list.Table.Count) = list.Entry.Name;
    return true;
}

} // namespace tovik
