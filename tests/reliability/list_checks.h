#pragma once

// What a run may leave on disk, read without the program's own code.
#include "support/installation.h"
#include "support/temp_tree.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

inline std::string ListRecord(const std::string& name, const std::array<std::string, 4>& lines) {
    std::string bytes = name + "\r\n";
    for (const auto& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}
inline std::string ListRecord(const std::string& name) {
    return ListRecord(name, {name + " one", name + " two", name + " three", name + " four"});
}

using ParsedRecord = std::array<std::string, 5>;

// A list as Renegade reads it: five lines per record, each ending in CR LF (the very last
// may lack it, as lists made by hand do), a name of 1 to 15 characters without blank, ^, %
// or |, in upper case unless `anyCase`, text lines of at most 256 characters.
inline ::testing::AssertionResult
ParseList(std::string_view bytes, std::vector<ParsedRecord>& records, bool anyCase = false) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    if (lines.size() % 5 != 0) {
        return ::testing::AssertionFailure() << lines.size() << " lines, not five per record";
    }
    records.clear();
    for (std::size_t i = 0; i < lines.size(); i += 5) {
        ParsedRecord record;
        for (std::size_t k = 0; k < 5; ++k) {
            const std::string& line = lines[i + k];
            if (line.find_first_of("\r\n\x1A") != std::string::npos || line.size() > 256) {
                return ::testing::AssertionFailure() << "line " << i + k + 1 << " is damaged";
            }
            record[k] = line;
        }
        const std::string& name = record[0];
        if (name.empty() || name.size() > 15 || name.find_first_of(" ^%|") != std::string::npos ||
            (!anyCase && name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)) {
            return ::testing::AssertionFailure() << "bad name line \"" << name << "\"";
        }
        records.push_back(record);
    }
    return ::testing::AssertionSuccess();
}

// The list is whole and is exactly one of `allowed`, records and bytes alike. A list
// that the start-up correction has still to put right may hold a name in lower case.
inline ::testing::AssertionResult ListIsOneOf(const std::optional<std::string>& list,
                                              const std::vector<std::string>& allowed,
                                              bool anyCase = false) {
    if (!list) {
        return ::testing::AssertionFailure() << "no ACTIONS.LST";
    }
    std::vector<ParsedRecord> records;
    if (auto parsed = ParseList(*list, records, anyCase); !parsed) {
        return parsed << " in ACTIONS.LST:\n" << *list;
    }
    for (const auto& candidate : allowed) {
        std::vector<ParsedRecord> wanted;
        if (ParseList(candidate, wanted, anyCase) && wanted == records && candidate == *list) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "ACTIONS.LST is neither list expected:\n" << *list;
}

// The files a session can change.
struct DiskState {
    std::optional<std::string> lst, tmp, bak, asc;
    std::optional<std::string> program, programNew;
    std::optional<std::string> drives; // the mapping Setup remembered beside the program

    // The list the next start settles on: ACTIONS.TMP only once ACTIONS.LST is gone.
    const std::optional<std::string>& settling() const { return !lst && tmp ? tmp : lst; }
};

inline std::optional<std::string> FileBytes(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return ReadText(path);
}

inline std::filesystem::path ListPath(const Installation& install, std::string_view name) {
    return install.onC("RENEGADE/MISC/" + std::string(name));
}

inline DiskState Snapshot(const Installation& install) {
    DiskState state;
    state.lst = FileBytes(ListPath(install, "ACTIONS.LST"));
    state.tmp = FileBytes(ListPath(install, "ACTIONS.TMP"));
    state.bak = FileBytes(ListPath(install, "ACTIONS.BAK"));
    state.asc = FileBytes(ListPath(install, "ACTIONS.ASC"));
    state.program = FileBytes(install.programFile());
    state.programNew = FileBytes(install.programFile().string() + ".new");
    state.drives = FileBytes(install.programFile().string() + ".drives");
    return state;
}

} // namespace tovik::test
