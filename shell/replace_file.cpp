#include "shell/replace_file.h"

namespace tovik {

bool ReplaceFile(const std::string& path, std::string_view bytes, unsigned permissions,
                 const std::optional<hostaccess::Ownership>& owner, IoError& error) {
    const std::string next = path + ".new";
    IoError ignored;
    // Left by a save that was cut short; removing a link removes the link alone.
    hostfs::Remove(next, ignored);
    auto out = HostFile::open(next, HostFile::Mode::CreateNew, error, permissions & 0777);
    if (!out) {
        return false;
    }
    // The owner first: a change of owner clears the set-id bits the mode then puts back.
    const bool written = (!owner || hostaccess::SetOwner(next, *owner, error)) &&
                         out->setPermissions(permissions, error) && out->write(bytes, error) &&
                         out->flush(error) && out->close(error);
    if (!written) {
        out.reset();
        hostfs::Remove(next, ignored);
        return false;
    }
    if (!hostfs::Rename(next, path, error)) {
        hostfs::Remove(next, ignored);
        return false;
    }
    return hostfs::SyncDirectoryOf(path, error);
}

} // namespace tovik
