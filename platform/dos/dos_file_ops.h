#pragma once

#include <filesystem>
#include <string>

namespace tovik {

// How a file operation ended: errno 0 on success, otherwise the error and its text.
struct FileOpResult {
    int error = 0;
    std::string message;

    bool ok() const { return error == 0; }
};

FileOpResult FileOpFailure(int error);

// Renames a host file or directory; refuses an existing target, as DOS does.
FileOpResult RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a host file; a directory is refused, as DOS does.
FileOpResult DeleteHostFile(const std::filesystem::path& path);

} // namespace tovik
