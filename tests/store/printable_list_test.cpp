/*
 * Checks the printable list byte for byte, first as the string PrintableList makes from a table
 * and then as the ACTIONS.ASC that MakeActionList writes. The expected bytes are built here from
 * Col, the name rows and Printable, apart from the code under test. The file tests then compare
 * what is on disk with PrintableList itself, so they rest on the byte cases holding.
 */
#include "list_fixture.h"
#include "store/printable_list.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovik {
namespace {

using test::CaseName;
using test::ListTest;
using test::StoreEnd;

ActionTable TableOf(const std::vector<std::string>& names) {
    ActionTable table;
    for (const auto& name : names) {
        table.Names(++table.Count) = name;
    }
    return table;
}

// A name in its column of 16.
std::string Col(const std::string& name) {
    // Needs a name of at most 16 characters; a longer one would wrap the unsigned subtraction
    // round. KISS gets 12 blanks, a name of 15 just one.
    return name + std::string(16 - name.size(), ' ');
}

// The whole file around the name rows.
std::string Printable(const std::string& versionCode, const std::vector<std::string>& rows) {
    std::string bytes = "|16" + versionCode + std::string(24, ' ') +
                        "|14TOVIK v1.00 Exp. List of Actions|03\r\n\r\n";
    for (const auto& row : rows) {
        bytes += row + "\r\n";
    }
    return bytes + "\r\n"
                   "    |11To use a listed action, type |14/|15[ACTION] [USER]\r\n"
                   "       |11 where |15[USER] |11is who to direct the action to.\r\n";
}

// One name more than two full rows of five, so that First can stop on either side of a row's end;
// its n must not exceed 11.
const std::vector<std::string> Eleven{"ACCUSE", "BOW", "CACKLE", "DANCE",  "EMBRACE", "FLEX",
                                      "GIGGLE", "HUG", "INSULT", "JUGGLE", "KISS"};

std::vector<std::string> First(std::size_t n) {
    return {Eleven.begin(), Eleven.begin() + static_cast<std::ptrdiff_t>(n)};
}

struct PrintCase {
    const char* what;
    std::vector<std::string> names;
    int version;
    std::string bytes;
};
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.what;
}

// The fifth name is bare because others follow it. Only the list's very last name keeps its
// padding there: with five names EMBRACE is padded to 16, with six it is not and FLEX is.
const std::string FullRow1 = Col("ACCUSE") + Col("BOW") + Col("CACKLE") + Col("DANCE") + "EMBRACE";
const std::string FullRow2 = Col("FLEX") + Col("GIGGLE") + Col("HUG") + Col("INSULT") + "JUGGLE";

// Version 1 gives @7, and the other versions tried, 0, 2 and 3, give %CL. An empty table still
// gets one empty name row.
std::vector<PrintCase> PrintCases() {
    return {
        {"no names", {}, 1, Printable("@7", {""})},
        {"five names", First(5), 2,
         Printable("%CL",
                   {Col("ACCUSE") + Col("BOW") + Col("CACKLE") + Col("DANCE") + Col("EMBRACE")})},
        {"six names", First(6), 2, Printable("%CL", {FullRow1, Col("FLEX")})},
        {"ten names", First(10), 1,
         Printable("@7", {FullRow1, Col("FLEX") + Col("GIGGLE") + Col("HUG") + Col("INSULT") +
                                        Col("JUGGLE")})},
        {"eleven names", Eleven, 2, Printable("%CL", {FullRow1, FullRow2, Col("KISS")})},
        {"fifteen characters",
         {"SUPERCALIFRAGIL", "BOW", "CACKLE", "DANCE", "ANTIDISESTABLIS", "HIPPOPOTAMUSXYZ"},
         0,
         Printable("%CL", {"SUPERCALIFRAGIL " + Col("BOW") + Col("CACKLE") + Col("DANCE") +
                               "ANTIDISESTABLIS",
                           "HIPPOPOTAMUSXYZ "})},
        {"version above 2", First(1), 3, Printable("%CL", {Col("ACCUSE")})},
    };
}

class PrintableListTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintableListTest, Bytes) {
    const PrintCase& c = GetParam();
    EXPECT_EQ(PrintableList(TableOf(c.names), c.version), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(PrintableList, PrintableListTest, ::testing::ValuesIn(PrintCases()),
                         CaseName<PrintCase>);

class MakeActionListTest : public ListTest {};

TEST_F(MakeActionListTest, WritesAscIntoTheMiscDirectory) {
    const ActionTable table = TableOf(First(6));
    struct Call {
        int version;
        std::optional<std::string> before;
    };
    // An older, longer file must be replaced, not overwritten at its start.
    const Call calls[] = {{1, std::string(5000, 'x')}, {2, std::nullopt}};
    for (const Call& call : calls) {
        SCOPED_TRACE(call.version);
        // The first round leaves a file behind; putting none clears it, so that the second writes
        // a new one.
        put("ACTIONS.ASC", call.before);
        const std::optional<std::string> end = StoreEnd(
            [&] { MakeActionList(screen, dos, table, "C:\\RENEGADE\\MISC\\", call.version); });
        EXPECT_EQ(end, std::nullopt);
        EXPECT_EQ(contents("ACTIONS.ASC"), PrintableList(table, call.version));
    }
    EXPECT_EQ(screen.said, std::vector<std::string>{});
    EXPECT_EQ(contents("ACTIONS.LST"), std::nullopt);
}

#ifndef _WIN32
// The board's callers read it through another account: a new printable list keeps the mode
// and group of the one it replaces (and, for root, its owner), whatever the sysop's umask.
TEST_F(MakeActionListTest, TheNewListKeepsTheFormerOnesAccess) {
    // Only root may give a file to another owner, so the ownership half runs for root alone.
    const bool root = ::geteuid() == 0;
    put("ACTIONS.ASC", std::string("old"));
    const std::string asc = hostPath("ACTIONS.ASC").string();
    ASSERT_EQ(::chmod(asc.c_str(), 0664), 0);
    if (root) {
        ASSERT_EQ(::chown(asc.c_str(), 65534, 65534), 0);
    }
    // Under 077 a file made with 0664 would come out as 0600, so the check below passes only if
    // the mode is set on purpose. The umask belongs to the whole process and is put back before
    // any check can leave the test.
    const mode_t umask = ::umask(077);
    const std::optional<std::string> end = StoreEnd(
        [&] { MakeActionList(screen, dos, TableOf(First(3)), "C:\\RENEGADE\\MISC\\", 2); });
    ::umask(umask);
    EXPECT_EQ(end, std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(asc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664U);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534U);
        EXPECT_EQ(st.st_gid, 65534U);
    }
    EXPECT_EQ(contents("ACTIONS.ASC"), PrintableList(TableOf(First(3)), 2));
}
#endif

} // namespace
} // namespace tovik
