#pragma once

// The list the reliability tests start from and the keys of the changes made to it.
#include "list_checks.h"
#include "support/test_console.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

// One key for each character of the pieces; "\r" is Enter.
inline std::vector<DosKey> Script(std::initializer_list<std::string_view> parts) {
    std::vector<DosKey> keys;
    for (const auto part : parts) {
        for (const char c : part) {
            keys.push_back(Ch(c));
        }
    }
    return keys;
}
inline std::vector<DosKey> operator+(std::vector<DosKey> a, const std::vector<DosKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const std::string StartList = ListRecord("SMILE") + ListRecord("HUG") + ListRecord("KISS");
inline const std::string WinkRecord = ListRecord("WINK", {"a", "b", "c", "d"});
inline const std::string EditedList =
    ListRecord("SMILE") + ListRecord("HUG") +
    ListRecord("KISS", {"KISS one more", "KISS two", "KISS three", "KISS four"});

// C, a new name and its four lines, Yes: the record is appended.
inline const std::vector<DosKey> CreateWink =
    Script({"C", "wink\r", "a\r", "b\r", "c\r", "d\r", "y"});
// E, KISS, through the name field to the first line, more on its end, Enter to the end of
// the form, Yes: the list is rewritten.
inline const std::vector<DosKey> EditKiss =
    Script({"E", "KISS\r", "\r"}) + std::vector{Ext(scan::End)} + Script({" more\r\r\r\r", "y"});

} // namespace tovik::test
