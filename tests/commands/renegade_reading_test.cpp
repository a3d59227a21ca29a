#include "commands/renegade_reading.h"
#include "support/test_console.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovik {
namespace {

using test::CaseName;

struct NoteCase {
    const char* what;
    std::string line;
    int k; // which of the four lines
    std::vector<std::string> notes;
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.what;
}

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class RenegadeNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(RenegadeNotes, SayWhatCallersGetOtherwiseThanPreviewed) {
    const NoteCase& c = GetParam();
    EXPECT_EQ(RenegadeReadingNotes(c.line, c.k), c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RenegadeNotes,
    ::testing::Values(
        NoteCase{"plain text", "%S waves at %R.", 2, {}},
        NoteCase{"all four placeholders and colours", "^1%s hugs %r |04and %G %h|23", 3, {}},
        NoteCase{"an empty line", "", 1, {}},
        NoteCase{"160 characters as the sender's line", std::string(160, 'x'), 1, {}},
        NoteCase{"158 characters as the others' line", std::string(158, 'x'), 2, {}},
        NoteCase{"160 characters as the others' line lose two to the ^0",
                 std::string(160, 'x'),
                 3,
                 {"Callers lose the last 2 characters: Renegade keeps 160."}},
        NoteCase{"one character too many",
                 std::string(161, 'x'),
                 4,
                 {"Callers lose the last 1 character: Renegade keeps 160."}},
        NoteCase{"a 256-character line",
                 std::string(256, 'x'),
                 1,
                 {"Callers lose the last 96 characters: Renegade keeps 160."}},
        NoteCase{"names substituted count",
                 std::string(150, 'x') + "%S%S",
                 1,
                 {"Callers lose the last 2 characters: Renegade keeps 160."}},
        NoteCase{"a % before a blank", "100% fun", 2, {"Renegade drops the % of \"% \"."}},
        NoteCase{"a % at the end", "100%", 2, {"Renegade drops the % of \"%\"."}},
        NoteCase{"one of Renegade's codes the preview leaves as typed",
                 "%SN is here",
                 1,
                 {"\"%SN\" is one of Renegade's own codes: callers see its value."}},
        NoteCase{"a code the preview shows as Sender",
                 "%Sucks",
                 2,
                 {"\"%Su\" is one of Renegade's own codes: callers see its value."}},
        NoteCase{"%H and a digit",
                 "%H1",
                 4,
                 {"\"%H1\" is one of Renegade's own codes: callers see its value."}},
        NoteCase{"another letter's code",
                 "%UN waves",
                 2,
                 {"\"%UN\" is one of Renegade's own codes: callers see its value."}},
        NoteCase{"a % before letters that are no code",
                 "%ZZ tops",
                 2,
                 {"Renegade drops the % of \"%Z\"."}},
        NoteCase{
            "%% before a placeholder drops one", "%%S", 1, {"Renegade drops the % of \"%%\"."}},
        NoteCase{"a code needs two characters behind its %",
                 "ab%U",
                 1,
                 {"Renegade drops the % of \"%U\"."}},
        NoteCase{"a placeholder at the end", "hugs %S", 1, {}},
        NoteCase{"a swallowed pipe code",
                 "|25hi",
                 2,
                 {"Renegade swallows \"|25\": callers see nothing of it."}},
        NoteCase{"|24 is swallowed too",
                 "a|24b",
                 3,
                 {"Renegade swallows \"|24\": callers see nothing of it."}},
        NoteCase{"a tab", "a\tb", 1, {"Renegade shows each tab as five blanks."}},
        NoteCase{"a door in the sender's line",
                 ":exec Dgame.bat",
                 1,
                 {"Renegade runs a door (:EXEC) instead of showing this line."}},
        NoteCase{":EXEC elsewhere is text", ":EXEC Dgame.bat", 2, {}},
        NoteCase{"codes past 160 are not read",
                 std::string(160, 'x') + "|99%",
                 1,
                 {"Callers lose the last 3 characters: Renegade keeps 160."}},
        NoteCase{"several notes in order",
                 "\t" + Repeated("%S", 100),
                 2,
                 {"Callers lose the last 443 characters: Renegade keeps 160.",
                  // the cut leaves the last % alone
                  "Renegade drops the % of \"%\".", "Renegade shows each tab as five blanks."}}),
    CaseName<NoteCase>);

TEST(TeleconferenceCommand, NamesTheTeleconferenceTakesAsItsOwn) {
    for (const char* name : {"Q", "q", "ECHO", "Global", "?", "INTERRUPT"}) {
        EXPECT_TRUE(IsTeleconferenceCommand(name)) << name;
    }
    for (const char* name : {"HUG", "E", "QUIT", "", "ECH"}) {
        EXPECT_FALSE(IsTeleconferenceCommand(name)) << name;
    }
    EXPECT_EQ(TeleconferenceCommandNote("q"),
              "/Q in the teleconference will run this action, not its own command.");
}

} // namespace
} // namespace tovik
