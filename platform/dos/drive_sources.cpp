/*
 * Finds the text that maps DOS drives to host directories and has it parsed into a drive table.
 * The environment variable, when set, decides alone. Otherwise LoadDrives gathers candidates from
 * the file beside the program, the remembered file and the DOSBox configurations, in that order,
 * and the first that parses wins. Mappings share the form "C=/games;D=/work": DosboxMounts and
 * DrivesText build it, and a remembered line holds it after the program's path and a tab.
 */
#include "platform/dos/drive_sources.h"

#include "platform/dos/dos_name.h"
#include "platform/files/file_access.h"
#include "platform/files/host_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tovik {
namespace fs = std::filesystem;
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // With nothing but blanks there is no first character to count from. "\r" counts as a blank,
    // so lines that end in CR LF lose it.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool sameWord(std::string_view a, std::string_view b) {
    // The sizes are compared first, since std::equal takes its length from `a` alone and would
    // read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return DosUpper(x) == DosUpper(y);
           });
}

// The words of a DOS command line, a double-quoted stretch being part of one word.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> result;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even if nothing is in it, so "" gives an empty word. The
            // quotes themselves are dropped, and an unclosed one runs to the end of the line.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                result.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        result.push_back(word);
    }
    return result;
}

// An absent file and an unreadable one both give none, and the reason is dropped: callers just go
// on to their next source.
std::optional<std::string> readFile(const std::string& path) {
    IoError error;
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    if (!file) {
        return std::nullopt;
    }
    return file->readAll(error);
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The folder's dosbox-*.conf files in name order.
std::vector<std::string> confsIn(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code a missing folder ends the loop instead of throwing, and a failure midway
    // keeps the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("dosbox-") && name.ends_with(".conf")) {
            found.push_back(it->path().string());
        }
    }
    // The host lists in no promised order; sorted, the same files are tried in the same order at
    // every start.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Gathers the mount lines of the [autoexec] section into one mapping: with the home "/home/me",
// "mount c ~/dos" gives "C=/home/me/dos". None when no line is usable, so that the caller passes
// on to another source.
std::optional<std::string> DosboxMounts(std::string_view conf, std::string_view home) {
    std::string mapping;
    std::string letters;
    bool inAutoexec = false;
    while (!conf.empty()) {
        const auto end = conf.find('\n');
        const std::string_view line = trimmed(conf.substr(0, end));
        // Cut off before the line is examined, so that every `continue` below still moves on.
        // `line` stays valid, being a view of the caller's text.
        conf = end == std::string_view::npos ? std::string_view{} : conf.substr(end + 1);
        if (line.starts_with('[')) {
            // Any other section heading ends the autoexec part.
            inAutoexec = sameWord(line, "[autoexec]");
            continue;
        }
        const auto parts = words(line);
        // Words after the third, such as mount options, are not looked at.
        if (!inAutoexec || parts.size() < 3 || !sameWord(parts[0], "mount")) {
            continue;
        }
        std::string letter = parts[1];
        if (letter.size() == 2 && letter[1] == ':') {
            letter.pop_back();
        }
        std::string path = parts[2];
        // "~name" is not expanded, and then fails the test for a leading slash.
        if (path == "~" || path.starts_with("~/")) {
            path = std::string(home) + path.substr(1);
        }
        // Anything longer than one letter becomes NUL and fails the range test, so a line with an
        // option in the letter's place is skipped.
        const char upper = letter.size() == 1 ? DosUpper(letter[0]) : '\0';
        // A relative path is DOSBox's own business, and ';' cannot stand in the mapping.
        if (upper < 'A' || upper > 'Z' || !path.starts_with('/') ||
            path.find(';') != std::string::npos || letters.find(upper) != std::string::npos) {
            continue;
        }
        // Only accepted letters are noted: the first usable mount of a drive wins, and an unusable
        // one does not block a later one.
        letters += upper;
        mapping += (mapping.empty() ? "" : ";") + std::string(1, upper) + "=" + path;
    }
    return mapping.empty() ? std::nullopt : std::optional(mapping);
}

std::vector<std::string> DosboxConfigFiles() {
    const std::string home = homeDir();
    std::vector<std::string> files;
    if (!home.empty()) {
        files = confsIn(fs::path(home) / ".dosbox");
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without a home directory either, the path stays
    // empty and this folder is skipped.
    const fs::path configHome = config && *config ? fs::path(config)
                                : home.empty()    ? fs::path()
                                                  : fs::path(home) / ".config";
    if (!configHome.empty()) {
        const auto more = confsIn(configHome / "dosbox");
        // These come after the files of ".dosbox", which LoadDrives therefore prefers.
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

// A line is the program's path, a tab and the mapping. The path must match exactly, and the last
// matching line wins.
std::optional<std::string> RememberedMapping(std::string_view remembered,
                                             std::string_view programPath) {
    std::optional<std::string> found;
    while (!remembered.empty()) {
        const auto end = remembered.find('\n');
        const std::string_view line = remembered.substr(0, end);
        remembered =
            end == std::string_view::npos ? std::string_view{} : remembered.substr(end + 1);
        const auto tab = line.find('\t');
        if (tab != std::string_view::npos && line.substr(0, tab) == programPath) {
            found = std::string(line.substr(tab + 1));
        }
    }
    return found;
}

// Returns the whole new text: lines of other programs stay as they are and in order, blank ones
// go, and this program's old lines give way to one at the end. The path must hold no tab or
// newline and the mapping no newline, or the line could not be read back.
std::string WithRememberedMapping(std::string_view remembered, std::string_view programPath,
                                  std::string_view mapping) {
    std::string result;
    while (!remembered.empty()) {
        const auto end = remembered.find('\n');
        const std::string_view line = remembered.substr(0, end);
        remembered =
            end == std::string_view::npos ? std::string_view{} : remembered.substr(end + 1);
        const auto tab = line.find('\t');
        // A line without a tab belongs to no program and is kept.
        if (!line.empty() &&
            (tab == std::string_view::npos || line.substr(0, tab) != programPath)) {
            result += std::string(line) + "\n";
        }
    }
    return result + std::string(programPath) + "\t" + std::string(mapping) + "\n";
}

// An empty table gives an empty text; two drives give "C=/games;D=/work".
std::string DrivesText(const DriveTable& table) {
    std::string text;
    for (const Drive& drive : table.drives()) {
        text +=
            (text.empty() ? "" : ";") + std::string(1, drive.letter) + "=" + drive.hostDir.string();
    }
    return text;
}

LoadedDrives LoadDrives(const std::string& programPath, const std::string& rememberedPath) {
    std::error_code ec;
    const fs::path start = fs::current_path(ec);
    if (ec) {
        return {{std::nullopt, "cannot read the current directory: " + ec.message()}, {}};
    }
    // Set is enough, even if empty: the result of parsing it is returned as it is, with no
    // fallback to the files, so a mistake in it is not hidden by another source.
    if (const char* value = std::getenv(kDrivesVariable)) {
        return {ParseDriveTable(std::string_view(value), start, CanonicalDirectory, NativeDrives()),
                kDrivesVariable};
    }
    std::vector<DriveMapping> candidates;
    for (const std::string& file :
         {programPath + std::string(DrivesBesideProgram), rememberedPath}) {
        // An empty path names no file and is passed over.
        if (const auto text = file.empty() ? std::nullopt : readFile(file)) {
            // The value is none when the file has no line for this program; the loop below skips
            // such candidates.
            candidates.push_back({RememberedMapping(*text, programPath), file});
        }
    }
    for (const std::string& file : DosboxConfigFiles()) {
        if (const auto text = readFile(file)) {
            candidates.push_back({DosboxMounts(*text, homeDir()), file});
        }
    }
    for (const DriveMapping& candidate : candidates) {
        if (!candidate.value) {
            continue;
        }
        auto parsed = ParseDriveTable(*candidate.value, start, CanonicalDirectory, NativeDrives());
        // A mapping that gives no table is passed over without a report, and the next source is
        // tried.
        if (parsed.table) {
            return {std::move(parsed), candidate.source};
        }
    }
    // No source gave a table: ParseDriveTable decides what holds without a mapping, and the source
    // stays empty.
    return {ParseDriveTable(std::nullopt, start, CanonicalDirectory, NativeDrives()), {}};
}

} // namespace tovik
