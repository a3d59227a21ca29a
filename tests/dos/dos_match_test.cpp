/*
 * Runs MatchesDosPattern over a table of pattern and name pairs, which hold that base name and
 * extension are matched as two blank-padded fields without regard to case, so that a pattern with
 * no extension matches only names with none.
 */
#include "platform/dos/dos_match.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// "*.T?" takes "A.T" because the "?" meets a blank, while "*.T" refuses "A.TXT" because the blank
// after its own T meets an X.
TEST(MatchesDosPattern, Table) {
    const MatchCase cases[] = {
        {"*.*", "ACTIONS.LST", true},
        {"*.*", "README", true}, // no extension is a blank one
        {"*", "README", true},
        {"*", "ACTIONS.LST", false},
        {"*.LST", "ACTIONS.LST", true},
        {"*.LST", "ACTIONS.BAK", false},
        {"ACT*.*", "ACTIONS.LST", true},
        {"ACT*.*", "TACT.LST", false},
        {"ACT*", "ACTIONS", true},
        {"A?C.T*", "ABC.TXT", true},
        {"A?C.T*", "ABC.DAT", false},
        {"A?C.T*", "AC.TXT", false},
        {"A?", "A", true}, // "?" matches the blank padding too
        {"A?", "ABC", false},
        {"????????.???", "ABCDEFGH.TXT", true},
        {"*.T?", "A.T", true},
        {"*.T", "A.TXT", false},
        {"ACTIONS.LST", "actions.lst", true},
        {"actions.lst", "ACTIONS.LST", true},
        {"ACTIONS.LST", "ACTIONS.LSX", false},
        {"ACTIONS", "ACTIONS.LST", false},
        {"NAME.", "NAME", true},
        {"NAME.", "NAME.TXT", false},
        {"ABCDEFGH.TXT", "ABCDEFGH.TXT", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*", "..", true},
        {"X*.*", ".", false},
        {"*.X", "..", false},
        {"", "A", false},
    };
    for (const auto& c : cases) {
        // A failed row does not stop the loop, so one run reports every wrong pair.
        EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches)
            << '"' << c.pattern << "\" against \"" << c.name << '"';
    }
}

} // namespace
} // namespace tovik
