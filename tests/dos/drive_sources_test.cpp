// The drive mapping's sources: DOSBox's mount lines and the remembered mappings.
#include "platform/dos/drive_sources.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// Each row is a whole configuration text and the drive table value it yields, with entries joined
// by ";" as in "C=/a;D=/b". For a repeated letter the first mount wins, so "/c" is dropped there.
// A path containing ";" is left out, since that character separates the entries.
TEST(DosboxMounts, OnlyMountLinesOfTheAutoexecSection) {
    const struct {
        const char* what;
        const char* conf;
        const char* mapping; // none: nullptr
    } cases[] = {
        {"plain", "[autoexec]\nmount c /srv/dos\n", "C=/srv/dos"},
        {"any case, CRLF, blanks", "[AutoExec]\r\n  MOUNT D   /srv/bbs  \r\n", "D=/srv/bbs"},
        {"quoted, options after it", "[autoexec]\nmount c \"/srv/my dos\" -freesize 1000\n",
         "C=/srv/my dos"},
        {"letter with a colon, ~ for HOME", "[autoexec]\nmount e: ~/dosbox\n", "E=/home/s/dosbox"},
        {"several, the first of a letter", "[autoexec]\nmount c /a\nmount d /b\nmount c /c\n",
         "C=/a;D=/b"},
        {"other sections", "[sdl]\nmount c /a\n[autoexec]\nc:\n", nullptr},
        {"a later section ends it", "[autoexec]\nmount c /a\n[serial]\nmount d /b\n", "C=/a"},
        {"relative path", "[autoexec]\nmount c dos\n", nullptr},
        {"no path", "[autoexec]\nmount c\n", nullptr},
        {"not a letter", "[autoexec]\nmount cd /a\nmount 1 /b\n", nullptr},
        {"a ';' cannot be mapped", "[autoexec]\nmount c /a;b\n", nullptr},
        {"imgmount is no directory", "[autoexec]\nimgmount d /x.iso -t iso\n", nullptr},
        {"no newline at the end", "[autoexec]\nmount c /a", "C=/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument stands in for "~", so "~/dosbox" becomes "/home/s/dosbox".
        const auto mapping = DosboxMounts(c.conf, "/home/s");
        // An empty optional and a null mapping both turn into "none", so a file without usable
        // mounts compares equal.
        EXPECT_EQ(mapping.value_or("none"), c.mapping ? c.mapping : "none");
    }
}

TEST(RememberedDrives, OneLinePerProgramFileTheLatestKept) {
    std::string file = WithRememberedMapping("", "/srv/a/tovik", "C=/srv/a");
    file = WithRememberedMapping(file, "/usr/bin/tovik", "F=/srv/b");
    // Storing a known program again removes its old line and appends the new one, which is why
    // /usr/bin/tovik comes first in the text expected below.
    file = WithRememberedMapping(file, "/srv/a/tovik", "C=/srv/a;D=/srv/d");
    EXPECT_EQ(file, "/usr/bin/tovik\tF=/srv/b\n/srv/a/tovik\tC=/srv/a;D=/srv/d\n");
    EXPECT_EQ(RememberedMapping(file, "/srv/a/tovik").value_or("none"), "C=/srv/a;D=/srv/d");
    EXPECT_EQ(RememberedMapping(file, "/usr/bin/tovik").value_or("none"), "F=/srv/b");
    // The program's path must match in full; a leading part of it finds nothing.
    EXPECT_EQ(RememberedMapping(file, "/srv/a").value_or("none"), "none");
    // A line without a tab holds no mapping and is passed over, even when its text equals the path
    // asked for.
    EXPECT_EQ(RememberedMapping("garbage\n\n", "garbage").value_or("none"), "none");
}

} // namespace
} // namespace tovik
