/*
 * Gathers candidate directories drive by drive, then probes them in that order, so the order of
 * the pushes decides which of several boards is proposed.
 */
#include "shell/board_search.h"

#include <vector>

namespace tovik {

std::optional<std::string> FindRenegadeDirectory(const DosView& dos) {
    const DriveTable& table = dos.drives();
    std::vector<std::string> candidates;
    const auto add = [&](const Drive& drive, bool current) {
        const std::string root = std::string(1, drive.letter) + ":\\";
        if (current && !drive.currentDir.empty()) {
            candidates.push_back(root + drive.currentDir + "\\");
            candidates.push_back(root + drive.currentDir + "\\RENEGADE\\");
        }
        candidates.push_back(root);
        candidates.push_back(root + "RENEGADE\\");
    };
    if (const Drive* current = table.find(table.currentDrive())) {
        add(*current, true);
    }
    for (const Drive& drive : table.drives()) {
        // The current drive's candidates are already in the list; a second pass would only probe
        // them again.
        if (drive.letter != table.currentDrive()) {
            add(drive, false);
        }
    }
    for (const std::string& dir : candidates) {
        bool exists = false;
        IoError error;
        // A directory that cannot be read is no proposal; Setup's own check reports it.
        if (dos.FileExists(dir + "RENEGADE.DAT", exists, error) && exists) {
            return dir;
        }
    }
    return std::nullopt;
}

} // namespace tovik
