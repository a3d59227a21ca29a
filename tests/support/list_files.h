#pragma once

#include "store/action_list.h"
#include "support/installation.h"
#include "support/temp_tree.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

inline constexpr std::string_view KeyPrompt = "Press the <ANY> key if you can find it ...";

// The installation's action list lives in its misc directory.
inline constexpr std::string_view ListDir = "C:\\RENEGADE\\MISC\\";
inline ListFiles MiscListFiles() {
    const std::string dir(ListDir);
    return ListFiles{dir + "ACTIONS.TMP", dir + "ACTIONS.BAK", dir + "ACTIONS.LST"};
}

// One record as the file holds it.
inline std::string Record(const std::string& name, const std::array<std::string, 4>& lines) {
    std::string bytes = name + "\r\n";
    for (const auto& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}
// A record whose lines tell which action they belong to.
inline std::string Record(const std::string& name) {
    return Record(name, {name + " one", name + " two", name + " three", name + " four"});
}
inline std::string Records(const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto& name : names) {
        bytes += Record(name);
    }
    return bytes;
}

inline std::vector<std::string> TableNames(const ActionTable& table) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= table.Count; ++slot) {
        names.push_back(table.Names(slot));
    }
    return names;
}

// The files of the installation's misc directory, by name.
class MiscFiles {
public:
    explicit MiscFiles(const Installation& install) : install_(install) {}

    std::filesystem::path hostPath(std::string_view name) const {
        return install_.onC("RENEGADE/MISC/" + std::string(name));
    }
    // Writes the file, or removes it for none.
    void put(std::string_view name, const std::optional<std::string>& bytes) const {
        if (bytes) {
            install_.tree.file("c/RENEGADE/MISC/" + std::string(name), *bytes);
        } else {
            std::filesystem::remove(hostPath(name));
        }
    }
    std::optional<std::string> contents(std::string_view name) const {
        const auto path = hostPath(name);
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        return ReadText(path);
    }

private:
    const Installation& install_;
};

} // namespace tovik::test
