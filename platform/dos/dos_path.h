#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// An error as DOS reports it.
struct DosError {
    int code;
    std::string_view message;
};

// What QualifyPath's rejection stands for.
inline constexpr DosError kBadFileName{64, "Bad file name"};

// The two things QualifyPath asks DOS: the current drive and a drive's current directory.
class CurrentDirectories {
public:
    virtual ~CurrentDirectories() = default;

    // The current drive's letter, 'A' to 'Z'.
    virtual char currentDrive() const = 0;
    // The current directory of `drive` ('A' to 'Z') as DOS gives it, without drive and
    // leading backslash ("BBS\\SUB", empty at the root); none for a drive that does not exist.
    virtual std::optional<std::string> currentDirectory(char drive) const = 0;
};

// The canonical, fully qualified, upper-case form of a DOS path, at most 80 characters;
// none when DOS would reject it (kBadFileName). The input ends at its first NUL, if any.
std::optional<std::string> QualifyPath(std::string_view path, const CurrentDirectories& dirs);

} // namespace tovik
