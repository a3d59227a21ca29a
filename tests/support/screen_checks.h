#pragma once

#include "platform/screen/screen_model.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace tovik::test {

// The attribute of a colour pair as the console numbers it: 16 to 31 blink.
constexpr std::uint8_t Colour(int foreground, int background) {
    return makeAttribute(foreground & 15, background, foreground >= 16);
}

// `length` cells from a place, read on across row ends the way text wraps.
inline std::string CellText(const ScreenModel& screen, int row, int col, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        const int offset = ScreenModel::cellOffset(row, col) + static_cast<int>(i) * 2;
        text.push_back(static_cast<char>(screen.load(offset)));
    }
    return text;
}

// `text` stands at the place in one colour, running on across row ends.
inline ::testing::AssertionResult ShowsAt(const ScreenModel& screen, int row, int col,
                                          std::string_view text, int foreground, int background) {
    const std::string shown = CellText(screen, row, col, text.size());
    if (shown != text) {
        return ::testing::AssertionFailure() << "at " << row << "," << col << " shows \"" << shown
                                             << "\", not \"" << text << "\"";
    }
    const std::uint8_t wanted = Colour(foreground, background);
    const int start = ScreenModel::cellOffset(row, col);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t attr = screen.load(start + static_cast<int>(i) * 2 + 1);
        if (attr != wanted) {
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" at " << row << "," << col << ": character " << i + 1
                   << " has attribute " << int(attr) << ", not " << int(wanted);
        }
    }
    return ::testing::AssertionSuccess();
}

// Every character of the rows is a blank.
inline ::testing::AssertionResult RowsBlank(const ScreenModel& screen, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const std::string text = screen.rowText(row);
        if (text.find_first_not_of(' ') != std::string::npos) {
            return ::testing::AssertionFailure() << "row " << row << " shows \"" << text << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// The first row from `first` on that begins with `text`; 0 when none does.
inline int RowStartingWith(const ScreenModel& screen, std::string_view text, int first = 1) {
    for (int row = first; row <= ScreenRows; ++row) {
        if (screen.rowText(row).starts_with(text)) {
            return row;
        }
    }
    return 0;
}

} // namespace tovik::test
