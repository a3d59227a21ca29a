#include "platform/terminal/curses_keys.h"
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <string>
#include <term.h>

namespace tovik {
namespace {

// Every key a terminal's entry defines is a key to the program: a DOS key where the PC
// keyboard has one, else still a key (which ends a key wait), never nothing.
class EntryKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(EntryKeys, EveryDefinedKeyIsOneKey) {
    int status = 0;
    ASSERT_EQ(setupterm(const_cast<char*>(GetParam()), -1, &status), OK);
    int keys = 0;
    for (int i = 0; strnames[i] != nullptr; ++i) {
        const std::string name = strnames[i];
        if (name.size() < 2 || name[0] != 'k' || name == "kmous") {
            continue;
        }
        const char* value = tigetstr(const_cast<char*>(name.c_str()));
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
            continue;
        }
        ++keys;
        EXPECT_TRUE(KeyDecoder::decodeSequence(value)) << GetParam() << " " << name;
    }
    EXPECT_GT(keys, 10);
    del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EntryKeys,
                         ::testing::Values("tmux-256color", "screen", "xterm-256color", "putty",
                                           "vt220", "linux", "rxvt"),
                         [](const ::testing::TestParamInfo<const char*>& terminal) {
                             std::string name = terminal.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

struct Known {
    const char* term;
    const char* cap;
    DosKey key;
};

// Keys whose DOS meaning the entries agree on. SS3 P to S are F1 to F4 where the entry
// gives F1 so; PuTTY's entry has them as its keypad's NumLock, /, * and -.
TEST(EntryKeys, KnownKeysMapToTheirDosKeys) {
    const Known known[] = {
        {"putty", "kf1", DosKey::extended(scan::F1)},
        {"putty", "kpADD", DosKey::character('+')},
        {"putty", "kpNUM", DosKey::extended(scan::NoDosKey)},
        {"putty", "kpDIV", DosKey::character('/')},
        {"putty", "kpMUL", DosKey::character('*')},
        {"putty", "kpSUB", DosKey::character('-')},
        {"xterm-256color", "kf1", DosKey::extended(scan::F1)},
        {"putty", "kcbt", DosKey::extended(scan::ShiftTab)},
        {"xterm-256color", "kf12", DosKey::extended(scan::F12)},
        {"xterm-256color", "kpSUB", DosKey::character('-')},
        {"xterm-256color", "kUP5", DosKey::extended(scan::CtrlUp)},
        {"linux", "kf1", DosKey::extended(scan::F1)},
        {"vt220", "kfnd", DosKey::extended(scan::Home)},
    };
    for (const Known& k : known) {
        int status = 0;
        ASSERT_EQ(setupterm(const_cast<char*>(k.term), -1, &status), OK);
        const char* value = tigetstr(const_cast<char*>(k.cap));
        ASSERT_TRUE(value != nullptr && value != reinterpret_cast<char*>(-1)) << k.cap;
        EXPECT_EQ(KeyDecoder::decodeSequence(value, terminfo::pfKeysOfEntry()), k.key)
            << k.term << " " << k.cap;
        del_curterm(cur_term);
    }
}

} // namespace
} // namespace tovik
