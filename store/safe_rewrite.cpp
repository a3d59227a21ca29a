#include "store/safe_rewrite.h"

#include "platform/dos/dos_io.h"
#include "platform/files/file_access.h"

namespace tovik {
namespace {

// The file systems that know no hard links (or none across these names) say so thus; with
// protected hard links, so does a list that belongs to another account.
bool linksRefused(IoFault fault) {
    return fault == IoFault::NotPermitted || fault == IoFault::CrossDevice ||
           fault == IoFault::Unsupported || fault == IoFault::TooManyLinks;
}

// The file systems that cannot swap two names in one step.
bool exchangeRefused(IoFault fault) {
    return fault == IoFault::Invalid || fault == IoFault::Unsupported;
}

// The host paths a rewrite works on. `target` is the file ACTIONS.LST stands for: itself,
// or the file its symbolic link leads to, which is then the one rewritten. `backupCopy` is
// where a copy of the former list is made when ACTIONS.BAK cannot be a link to it.
struct Places {
    std::string tmp, bak, lst, target, backupCopy;
};

// The name of the copy made beside ACTIONS.BAK: a DOS name, so that the recovery finds it.
constexpr std::string_view BackupCopyName = "ACTIONS.BK$";

std::string besideName(const std::string& dosPath, std::string_view name) {
    return dosPath.substr(0, dosPath.rfind('\\') + 1) + std::string(name);
}

std::optional<Places> placesOf(const DosView& dos, const ListFiles& files, IoError& error) {
    const auto tmp = HostPathOf(dos, files.Tmp, error);
    const auto bak = tmp ? HostPathOf(dos, files.Bak, error) : std::nullopt;
    const auto lst = bak ? HostPathOf(dos, files.Lst, error) : std::nullopt;
    const auto copy =
        lst ? HostPathOf(dos, besideName(files.Bak, BackupCopyName), error) : std::nullopt;
    std::optional<std::string> target;
    if (!copy || !hostfs::LinkTarget(*lst, target, error)) {
        return std::nullopt;
    }
    return Places{*tmp, *bak, *lst, target.value_or(*lst), *copy};
}

Places placesOf(const StoreFailure& failure, const DosView& dos, const ListFiles& files) {
    IoError error;
    auto at = placesOf(dos, files, error);
    if (!at) {
        failure.ioError(error);
    }
    return std::move(*at);
}

std::optional<std::string> bytesOf(const std::string& path, IoError& error) {
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    return file ? file->readAll(error) : std::nullopt;
}

// Whether the file at `path` holds `bytes`, read a block at a time into one buffer: no copy
// of the whole list is made for the comparison.
bool holdsBytes(const std::string& path, std::string_view bytes, bool& same, IoError& error) {
    constexpr std::size_t BlockSize = 64 * 1024;
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    if (!file) {
        return false;
    }
    std::string block;
    std::size_t at = 0;
    same = true;
    for (;;) {
        if (!file->read(BlockSize, block, error)) {
            return false;
        }
        if (block.empty()) {
            same = same && at == bytes.size();
            return true;
        }
        same = same && bytes.substr(at, block.size()) == block;
        at += block.size();
        if (!same) {
            return true;
        }
    }
}

void removeIfThere(const std::string& path) {
    IoError ignored;
    bool there = false;
    if (hostfs::NameInUse(path, there, ignored) && there) {
        hostfs::Remove(path, ignored);
    }
}

// A copy of `from` as `to`, made afresh, with `from`'s mode and group, on disk.
bool copyFile(const std::string& from, const std::string& to, IoError& error) {
    auto in = HostFile::open(from, HostFile::Mode::Read, error);
    auto bytes = in ? in->readAll(error) : std::nullopt;
    if (!bytes) {
        return false;
    }
    removeIfThere(to);
    auto out = HostFile::open(to, HostFile::Mode::CreateOwn, error);
    return out && hostaccess::CopyAccess(from, to, error) && out->write(*bytes, error) &&
           out->flush(error) && out->close(error);
}

// The temporary file used beside a linked list on another file system.
std::string besideTarget(const std::string& target) {
    return hostfs::DirectoryOf(target) + "/ACTIONS.TMP";
}

// How the former list is kept as ACTIONS.BAK.
enum class Kept { No, AsLink, AsCopy };

// A second name for the former list where links are allowed, else a copy written and
// flushed beside it, then renamed. ACTIONS.LST is not touched either way. `kept` is the
// former list as it was kept.
Kept keepFormerList(const Places& at, FileStamp& kept, IoError& error) {
    if (hostfs::Link(at.target, at.bak, error)) {
        return hostfs::Stamp(at.bak, kept, error) ? Kept::AsLink : Kept::No;
    }
    if (!linksRefused(error.fault())) {
        return Kept::No;
    }
    return hostfs::Stamp(at.target, kept, error) && copyFile(at.target, at.backupCopy, error) &&
                   hostfs::Rename(at.backupCopy, at.bak, error)
               ? Kept::AsCopy
               : Kept::No;
}

// How the new list took the name.
enum class Replaced { No, Exchanged, Renamed };

// `from` over `to` in one step: swapped where the file system can, so that `from` then holds
// what `to` held at that very moment; renamed over it otherwise, and where `to` is new.
Replaced replace(const std::string& from, const std::string& to, bool toExists, IoError& error) {
    if (toExists && hostfs::Exchange(from, to, error)) {
        return Replaced::Exchanged;
    }
    if ((!toExists || exchangeRefused(error.fault())) && hostfs::Rename(from, to, error)) {
        return Replaced::Renamed;
    }
    return Replaced::No;
}

// Two names of one file.
bool sameFile(const DosView& dos, std::string_view a, std::string_view b) {
    FileStamp first, second;
    IoError ignored;
    return DosFileStamp(dos, a, first, ignored) && DosFileStamp(dos, b, second, ignored) &&
           first.exists && second.exists && first.device == second.device &&
           first.inode == second.inode;
}

} // namespace

CommitOutcome CommitRewrite(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                            const std::optional<FileStamp>& expected,
                            const std::optional<ListBytes>& known) {
    IoError error;
    // Until the new list takes the name, a failure leaves the former list alone and takes
    // the new one away.
    const auto failEarly = [&](const IoError& why) {
        IoError ignored;
        dos.Delete(files.Tmp, ignored);
        failure.ioError(why);
    };
    if (!RegularOrAbsent(dos, files.Bak, error)) {
        failEarly(error);
    }
    const auto placed = placesOf(dos, files, error);
    if (!placed) {
        failEarly(error);
    }
    const Places& at = *placed;
    const auto fail = [&](const IoError& why) {
        removeIfThere(at.tmp);
        removeIfThere(at.backupCopy);
        failure.ioError(why);
    };
    FileStamp now;
    if (!hostfs::Stamp(at.target, now, error)) {
        fail(error);
    }
    // The new list is for whoever could use the former one: its mode, group and owner.
    if (now.exists && !hostaccess::CopyAccess(at.target, at.tmp, error)) {
        fail(error);
    }
    // As late as can be before the swap: a list changed since it was read is not replaced.
    if (expected && now != *expected) {
        removeIfThere(at.tmp);
        return CommitOutcome::ChangedMeanwhile;
    }
    // What the former list holds now, to tell at the swap whether it is still that: a change
    // in place that puts its time back shows in the bytes alone, since the link and the swap
    // move the change time too.
    std::optional<std::string> formerRead;
    std::optional<std::string_view> formerBytes;
    if (now.exists && known && known->stamp == now) {
        formerBytes = known->bytes;
    } else if (now.exists) {
        if (!(formerRead = bytesOf(at.target, error))) {
            fail(error);
        }
        formerBytes = *formerRead;
    }
    bool bakThere = false;
    if (!dos.FileExists(files.Bak, bakThere, error) ||
        (bakThere && !dos.Delete(files.Bak, error))) {
        fail(error);
    }
    FileStamp kept;
    const Kept keptAs = now.exists ? keepFormerList(at, kept, error) : Kept::AsCopy;
    if (keptAs == Kept::No) {
        removeIfThere(at.bak);
        fail(error);
    }
    if (now.exists && !kept.sameContents(now)) {
        // Changed between the last look and the backup: theirs stays, ours goes.
        removeIfThere(at.bak);
        removeIfThere(at.tmp);
        return CommitOutcome::ChangedMeanwhile;
    }
    // A link into another file system cannot take a rename from here: the new list is
    // copied beside its target first.
    std::string from = at.tmp;
    Replaced replaced = replace(from, at.target, now.exists, error);
    if (replaced == Replaced::No && error.fault() == IoFault::CrossDevice && at.target != at.lst) {
        from = besideTarget(at.target);
        if (!copyFile(at.tmp, from, error)) {
            removeIfThere(from);
            fail(error);
        }
        replaced = replace(from, at.target, now.exists, error);
    }
    if (replaced == Replaced::No && error.fault() == IoFault::Exists && at.target == at.lst &&
        now.exists) {
        // Only where a rename cannot replace a file: the two renames, with the new list alone
        // as ACTIONS.TMP between them, which the recovery at start-up completes.
        if (!dos.Delete(files.Bak, error) || !dos.Rename(files.Lst, files.Bak, error) ||
            !dos.Rename(files.Tmp, files.Lst, error) ||
            !SyncDosDirectoryOf(dos, files.Lst, error)) {
            failure.ioError(error);
        }
        return CommitOutcome::Committed;
    }
    if (replaced == Replaced::No) {
        if (from != at.tmp) {
            removeIfThere(from);
        }
        fail(error);
    }
    // What was replaced must still be the former list: another program's change that slipped
    // in after the last look is put back, and the new list is taken away.
    FileStamp former;
    const std::string& formerAt = replaced == Replaced::Exchanged ? from : at.bak;
    const bool checkable =
        now.exists && (replaced == Replaced::Exchanged || keptAs == Kept::AsLink);
    if (checkable && !hostfs::Stamp(formerAt, former, error)) {
        // The new list has the name; what is left over, the next start clears.
        failure.ioError(error);
    }
    bool formerSame = true;
    if (checkable && former.sameContents(kept) &&
        !holdsBytes(formerAt, *formerBytes, formerSame, error)) {
        failure.ioError(error);
    }
    if (checkable && (!former.sameContents(kept) || !formerSame)) {
        IoError undo;
        const bool undone = replaced == Replaced::Exchanged
                                ? hostfs::Exchange(from, at.target, undo)
                                : hostfs::Rename(at.bak, at.target, undo);
        if (!undone) {
            failure.ioError(undo);
        }
        removeIfThere(from);
        removeIfThere(at.tmp);
        if (!hostfs::SyncDirectoryOf(at.lst, error)) {
            failure.ioError(error);
        }
        return CommitOutcome::ChangedMeanwhile;
    }
    if (replaced == Replaced::Exchanged) {
        // `from` holds the former list, kept as ACTIONS.BAK already.
        if (!hostfs::Remove(from, error)) {
            failure.ioError(error);
        }
    }
    if (from != at.tmp) {
        removeIfThere(at.tmp);
    }
    if (!hostfs::SyncDirectoryOf(at.lst, error) ||
        (at.target != at.lst && !hostfs::SyncDirectoryOf(at.target, error))) {
        failure.ioError(error);
    }
    return CommitOutcome::Committed;
}

void RecoverInterruptedRewrite(const StoreFailure& failure, const DosView& dos,
                               const ListFiles& files) {
    IoError error;
    for (const std::string* name : {&files.Tmp, &files.Lst, &files.Bak}) {
        if (!RegularOrAbsent(dos, *name, error)) {
            failure.ioError(error);
        }
    }
    // A copy of the former list cut short on its way to ACTIONS.BAK is only a copy.
    const std::string backupCopy = besideName(files.Bak, BackupCopyName);
    bool copyThere = false;
    if (!DosNameInUse(dos, backupCopy, copyThere, error) ||
        (copyThere && !dos.Delete(backupCopy, error))) {
        failure.ioError(error);
    }
    bool tmpThere = false;
    bool lstThere = false;
    if (!dos.FileExists(files.Tmp, tmpThere, error) ||
        (tmpThere && !dos.FileExists(files.Lst, lstThere, error))) {
        failure.ioError(error);
    }
    if (!tmpThere) {
        return;
    }
    if (lstThere && sameFile(dos, files.Tmp, files.Bak)) {
        // Stopped right after the swap: ACTIONS.TMP is the former list, kept as ACTIONS.BAK.
        if (!dos.Delete(files.Tmp, error)) {
            failure.ioError(error);
        }
    } else if (lstThere) {
        // Stopped before the new list took the name: it may be incomplete.
        failure.notice("Previous operation failed!  Restoring original ACTIONS.LST!");
        const Places at = placesOf(failure, dos, files);
        IoError ignored;
        bool sideThere = false;
        if (at.target != at.lst && hostfs::NameInUse(besideTarget(at.target), sideThere, ignored) &&
            sideThere) {
            hostfs::Remove(besideTarget(at.target), ignored);
        }
        if (!dos.Delete(files.Tmp, error)) {
            failure.ioError(error);
        }
    } else {
        // Stopped between the renames: the new list is complete.
        failure.notice("Previous operation failed!  Restoring updated ACTIONS.LST!");
        if (!dos.Rename(files.Tmp, files.Lst, error)) {
            failure.ioError(error);
        }
    }
    if (!SyncDosDirectoryOf(dos, files.Lst, error)) {
        failure.ioError(error);
    }
    failure.noticesDone();
}

} // namespace tovik
