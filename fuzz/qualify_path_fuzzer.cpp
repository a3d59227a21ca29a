// QualifyPath on any path: an answer is fully qualified, fits DOS's 80 characters and is
// its own qualified form.
#include "fuzz_support.h"
#include "platform/dos/dos_path.h"

namespace {

using tovik::fuzz::Require;

// C: at \BBS\SUB, D: at its root, no other drive; either may be current.
class Dirs final : public tovik::CurrentDirectories {
public:
    explicit Dirs(char current) : current_(current) {}

    char currentDrive() const override { return current_; }
    std::optional<std::string> currentDirectory(char drive) const override {
        if (drive == 'C') {
            return "BBS\\SUB";
        }
        if (drive == 'D') {
            return "";
        }
        return std::nullopt;
    }

private:
    char current_;
};

bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    const Dirs dirs((in.byte() & 1) ? 'D' : 'C');
    const std::string path = in.rest();

    const auto qualified = tovik::QualifyPath(path, dirs);
    if (!qualified) {
        return 0;
    }
    const std::string& q = *qualified;
    Require(q.size() >= 3 && q.size() <= 80, "qualified length 3 to 80");
    Require(isUpperLetter(q[0]) && q[1] == ':' && q[2] == '\\', "starts with drive and root");
    Require(q.find('\0') == std::string::npos, "no NUL");
    for (const char c : q) {
        Require(!(c >= 'a' && c <= 'z'), "upper case");
    }
    Require(q.find("\\\\") == std::string::npos, "no empty component");
    Require(tovik::QualifyPath(q, dirs) == qualified, "a qualified path stays as it is");
    return 0;
}
