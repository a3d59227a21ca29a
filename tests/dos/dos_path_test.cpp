/*
 * Feeds raw DOS paths to QualifyPath and compares the full upper-case path it returns, or the
 * empty optional that means rejection. The current directories come from FakeDirs, a map in
 * memory. One table covers drives, dots, wildcards, characters and length, and the smaller tests
 * vary the current directory or feed qualified paths back in.
 */
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace tovik {
namespace {

// DOS as QualifyPath sees it, without a disk: C: at \BBS, D: at \GAMES, nothing else.
class FakeDirs : public CurrentDirectories {
public:
    // Directories are given without drive or outer backslashes, and an empty string is the root;
    // QualifyPath adds "C:\" and the separators itself.
    explicit FakeDirs(std::string cDir = "BBS") : dirs_{{'C', std::move(cDir)}, {'D', "GAMES"}} {}

    char currentDrive() const override { return 'C'; }
    // An empty optional means there is no such drive, unlike an empty string. So "Q:X" is
    // rejected, while "Q:\X" qualifies, as it starts at the root and needs no current directory.
    std::optional<std::string> currentDirectory(char drive) const override {
        const auto found = dirs_.find(drive);
        return found == dirs_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::map<char, std::string> dirs_;
};

struct QualifyCase {
    // A std::string with an explicit length lets one row carry a NUL: six characters go in, and
    // the path ends before the NUL as "C:\A".
    std::string in;
    std::optional<std::string> out; // none: rejected
};

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(QualifyPath, Table) {
    const std::optional<std::string> bad;
    // "C:\" and eight "ABCDEFGH\" make 75 characters.
    const std::string long75 = "C:\\" + repeated("ABCDEFGH\\", 8);
    const QualifyCase cases[] = {
        // drive and root
        {"c:\\renegade\\", "C:\\RENEGADE\\"},
        {"renegade", "C:\\BBS\\RENEGADE"},
        {"d:x", "D:\\GAMES\\X"},
        {"", "C:\\BBS\\"},
        {"C:", "C:\\BBS\\"},
        {"\\X", "C:\\X"},
        {"1:\\X", bad},
        {":X", bad},
        {"Q:\\X", "Q:\\X"},
        {"q:\\x", "Q:\\X"},
        {"Q:X", bad},
        {"Q:", bad},
        // dots and backslashes
        {"C:\\A\\..\\B", "C:\\B"},
        {"C:\\..", "C:\\"},
        {"..", "C:\\"},
        {"..\\..\\X", "C:\\X"},
        {"C:\\A\\B\\..\\..\\..\\C", "C:\\C"},
        {"C:\\A\\.\\B", "C:\\A\\B"},
        {".\\X", "C:\\BBS\\X"},
        {"C:\\A\\\\B", "C:\\A\\B"},
        {"\\\\A", "C:\\A"},
        {"C:\\A\\.", "C:\\A\\"},
        {"C:\\A\\..", "C:\\"},
        {"C:\\.X", bad},
        {"C:\\...", bad},
        {"C:\\..X", bad},
        // the extension dot
        {"C:\\NAME.\\X", "C:\\NAME\\X"},
        {"C:\\NAME.", "C:\\NAME."},
        {"C:\\ABCDEFG.\\X", "C:\\ABCDEFG\\X"},
        {"C:\\ABCDEFGH.\\X", bad},
        {"C:\\ABCDEFGH.", "C:\\ABCDEFGH."},
        {"C:\\ABCDEFGH.TXT", "C:\\ABCDEFGH.TXT"},
        {"C:\\ABCDEFGHI", bad},
        {"C:\\A.TEXT", bad},
        {"C:\\A.B.C", bad},
        {"C:\\A.B\\C.D", "C:\\A.B\\C.D"},
        // wildcards
        {"C:\\*.*", "C:\\*.*"},
        {"c:\\a?c.t*", "C:\\A?C.T*"},
        {"C:\\*", "C:\\*"},
        {"C:\\*\\X", bad},
        {"C:\\A?\\X", bad},
        {"C:\\*X", bad},
        {"C:\\A.*X", bad},
        // characters
        {"C:\\A B", bad},
        {"C:\\A+B", bad},
        {"C:\\A/B", bad},
        {"C:\\A:B", bad},
        {"C:\\A\tB", bad},
        {"C:\\A\x7f", bad},
        {"C:\\\x80", bad},
        {"C:\\A|B", bad},
        {"C:\\A[B]", bad},
        {"C:\\A\"B", "C:\\A\"B"},
        {"C:\\#$!~-_", "C:\\#$!~-_"},
        {std::string("C:\\A\0B", 6), "C:\\A"},
        // length
        {long75 + "ABCDE", long75 + "ABCDE"},
        {long75 + "ABCDEF", bad},
        {long75 + "ABCD\\\\", long75 + "ABCD\\"},
    };
    const FakeDirs dirs;
    for (const auto& c : cases) {
        EXPECT_EQ(QualifyPath(c.in, dirs), c.out) << '"' << c.in << '"';
    }
}

// An empty current directory must not leave a doubled backslash between the root and the name.
TEST(QualifyPath, AtTheRoot) {
    const FakeDirs dirs("");
    EXPECT_EQ(QualifyPath("", dirs), "C:\\");
    EXPECT_EQ(QualifyPath("x", dirs), "C:\\X");
    EXPECT_EQ(QualifyPath("..", dirs), "C:\\");
}

// The input is only 14 characters long, yet 66 + 14 reaches the limit of 80 exactly; one more
// letter makes 81 and is rejected.
TEST(QualifyPath, LongCurrentDirectoryCountsTowardsTheLimit) {
    const std::string dir = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";
    const FakeDirs dirs(dir); // "C:\" + 62 + "\" = 66 characters
    EXPECT_EQ(QualifyPath("ABCDEFGH.TXT\\A", dirs), "C:\\" + dir + "\\ABCDEFGH.TXT\\A");
    EXPECT_EQ(QualifyPath("ABCDEFGH.TXT\\AB", dirs), std::nullopt);
}

// Qualifying a qualified path changes nothing: even a trailing dot or a trailing backslash
// survives a second pass.
TEST(QualifyPath, QualifiedPathsStayAsTheyAre) {
    const FakeDirs dirs;
    for (const char* path : {"C:\\RENEGADE\\DATA\\", "C:\\NAME.", "D:\\A.B\\C", "C:\\*.*"}) {
        EXPECT_EQ(QualifyPath(path, dirs), path);
    }
}

} // namespace
} // namespace tovik
