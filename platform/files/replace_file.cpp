#include "platform/files/replace_file.h"

namespace tovik {
namespace {

bool keepAccessOf(const std::string& former, const std::string& made, IoError& error) {
    bool there = false;
    return hostfs::NameInUse(former, there, error) &&
           (!there || hostaccess::CopyAccess(former, made, error));
}

} // namespace

bool ReplaceFile(const std::string& path, const std::string& aside, std::string_view bytes,
                 const NewFileAccess& access, IoError& error) {
    IoError ignored;
    // Left by a save that was cut short; removing a link removes the link alone.
    bool taken = false;
    if (!hostfs::NameInUse(aside, taken, error)) {
        return false;
    }
    if (taken) {
        hostfs::Remove(aside, ignored);
    }
    auto out = HostFile::open(aside, HostFile::Mode::CreateNew, error,
                              access.permissions.value_or(0666) & 0777);
    if (!out) {
        return false;
    }
    // The owner first: a change of owner clears the set-id bits the mode then puts back.
    const bool written = (!access.owner || hostaccess::SetOwner(aside, *access.owner, error)) &&
                         (!access.permissions || out->setPermissions(*access.permissions, error)) &&
                         out->write(bytes, error) && out->flush(error) && out->close(error) &&
                         (!access.sameAs || keepAccessOf(*access.sameAs, aside, error));
    if (!written) {
        out.reset();
        hostfs::Remove(aside, ignored);
        return false;
    }
    if (!hostfs::Rename(aside, path, error)) {
        hostfs::Remove(aside, ignored);
        return false;
    }
    return hostfs::SyncDirectoryOf(path, error);
}

} // namespace tovik
