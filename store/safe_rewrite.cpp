#include "store/safe_rewrite.h"

#include "platform/dos/dos_io.h"

#include <cerrno>

namespace tovik {
namespace {

// The file systems that know no hard links (or none across these names) say so thus.
bool linksRefused(int code) {
    return code == EPERM || code == EXDEV || code == ENOTSUP || code == EOPNOTSUPP ||
           code == EMLINK || code == ENOSYS;
}

// The host paths a rewrite works on. `target` is the file ACTIONS.LST stands for: itself,
// or the file its symbolic link leads to, which is then the one rewritten.
struct Places {
    std::string tmp, bak, lst, target;
};

Places placesOf(const StoreFailure& failure, const DosView& dos, const ListFiles& files) {
    IoError error;
    const auto tmp = HostPathOf(dos, files.Tmp, error);
    const auto bak = tmp ? HostPathOf(dos, files.Bak, error) : std::nullopt;
    const auto lst = bak ? HostPathOf(dos, files.Lst, error) : std::nullopt;
    std::optional<std::string> target;
    if (!lst || !hostfs::LinkTarget(*lst, target, error)) {
        failure.ioError(error);
    }
    return Places{*tmp, *bak, *lst, target.value_or(*lst)};
}

bool copyFile(const std::string& from, const std::string& to, IoError& error) {
    auto in = HostFile::open(from, HostFile::Mode::Read, error);
    auto bytes = in ? in->readAll(error) : std::nullopt;
    if (!bytes) {
        return false;
    }
    auto out = HostFile::open(to, HostFile::Mode::CreateOwn, error);
    return out && out->write(*bytes, error) && out->flush(error) && out->close(error);
}

// The temporary file used beside a linked list on another file system.
std::string besideTarget(const std::string& target) {
    return hostfs::DirectoryOf(target) + "/ACTIONS.TMP";
}

// ACTIONS.TMP over the file the list stands for, in one step. A link into another file
// system cannot take a rename from here: the new list is copied beside its target first.
bool replaceTarget(const Places& at, IoError& error) {
    if (hostfs::Rename(at.tmp, at.target, error)) {
        return true;
    }
    if (error.code != EXDEV || at.target == at.lst) {
        return false;
    }
    const std::string side = besideTarget(at.target);
    bool taken = false;
    if (!hostfs::NameInUse(side, taken, error)) {
        return false;
    }
    IoError ignored;
    if (taken) {
        hostfs::Remove(side, ignored);
    }
    return copyFile(at.tmp, side, error) && hostfs::Rename(side, at.target, error) &&
           hostfs::SyncDirectoryOf(at.target, error) && hostfs::Remove(at.tmp, error);
}

} // namespace

void CommitRewrite(const StoreFailure& failure, const DosView& dos, const ListFiles& files) {
    IoError error;
    if (!RegularOrAbsent(dos, files.Bak, error)) {
        failure.ioError(error);
    }
    const Places at = placesOf(failure, dos, files);
    bool bakThere = false;
    if (!dos.FileExists(files.Bak, bakThere, error) ||
        (bakThere && !dos.Delete(files.Bak, error))) {
        failure.ioError(error);
    }
    bool done = false;
    if (hostfs::Link(at.target, at.bak, error)) {
        // ACTIONS.LST holds a whole list at every moment: the former one stays reachable as
        // ACTIONS.BAK and the new one takes the name in one step.
        done = replaceTarget(at, error);
    } else if (linksRefused(error.code) && at.target == at.lst) {
        // No hard links here: the two renames, with the new list alone as ACTIONS.TMP
        // between them.
        done = dos.Rename(files.Lst, files.Bak, error) && dos.Rename(files.Tmp, files.Lst, error);
    } else if (linksRefused(error.code)) {
        // A linked list must stay a link: its former contents are copied to ACTIONS.BAK.
        done = copyFile(at.target, at.bak, error) && replaceTarget(at, error);
    }
    if (!done || !hostfs::SyncDirectoryOf(at.lst, error) ||
        (at.target != at.lst && !hostfs::SyncDirectoryOf(at.target, error))) {
        failure.ioError(error);
    }
}

void RecoverInterruptedRewrite(const StoreFailure& failure, const DosView& dos,
                               const ListFiles& files) {
    IoError error;
    for (const std::string* name : {&files.Tmp, &files.Lst, &files.Bak}) {
        if (!RegularOrAbsent(dos, *name, error)) {
            failure.ioError(error);
        }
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
    if (lstThere) {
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
