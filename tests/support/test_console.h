#pragma once

#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "support/keys.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::test {

// A console whose keys come from a script and whose screen can be read back.
class TestConsole {
public:
    explicit TestConsole(int videoMode = VideoModeColour)
        : terminal_(videoMode), console_(terminal_) {}

    Console& console() { return console_; }
    ScriptTerminal& terminal() { return terminal_; }
    const ScreenModel& screen() const { return console_.screen(); }

    TestConsole& keys(const std::vector<DosKey>& keys) {
        terminal_.addKeys(keys);
        return *this;
    }
    TestConsole& type(std::string_view text) {
        terminal_.addText(text);
        return *this;
    }

    // Runs `body` until it returns, calls exit, or runs out of keys. Gives the exit status,
    // SessionEnded::ScriptRanOut, or `Returned` when the body came back by itself.
    static constexpr int Returned = -100;
    int run(const std::function<void()>& body) {
        try {
            body();
        } catch (const SessionEnded& ended) {
            return ended.status;
        }
        return Returned;
    }

    // Row text with the bytes as stored; `trimmed` drops trailing blanks.
    std::string row(int row, bool trimmed = true) const {
        std::string text = screen().rowText(row);
        if (trimmed) {
            text.erase(text.find_last_not_of(' ') + 1);
        }
        return text;
    }
    // `length` characters of a row from a column.
    std::string text(int row, int col, int length) const {
        return screen().rowText(row).substr(static_cast<std::size_t>(col - 1),
                                            static_cast<std::size_t>(length));
    }
    std::uint8_t attr(int row, int col) const { return screen().cell(row, col).attr; }

private:
    ScriptTerminal terminal_;
    Console console_;
};

} // namespace tovik::test

namespace tovik::test {

// A test-name for a parameterised case from its description.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool upper = true;
    for (const char c : std::string(info.param.what)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name + "_" + std::to_string(info.index);
}

} // namespace tovik::test
