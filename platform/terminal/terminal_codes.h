#pragma once

#include <array>
#include <string>
#include <vector>

namespace tovik {

// A parameterised capability of one terminal entry (a move, a colour), worked out once for
// each value it is used with and kept: the entry's own strings never change while it runs.
class ParameterisedCode {
public:
    // Fills in the parameters of `code` as the entry says.
    using Expand = std::string (*)(const std::string& code, int first, int second);

    ParameterisedCode() = default;
    // For parameters 0 to firstValues - 1 and 0 to secondValues - 1.
    ParameterisedCode(std::string code, Expand expand, int firstValues, int secondValues = 1);

    bool empty() const { return code_.empty(); }
    // Empty when the entry lacks the capability or the value is out of range.
    const std::string& operator()(int first, int second = 0) const;

private:
    std::string code_;
    Expand expand_ = nullptr;
    int firstValues_ = 0;
    int secondValues_ = 0;
    mutable std::vector<std::string> done_;
    mutable std::vector<bool> known_;
};

// The codes of the loaded terminal entry that the frame writer sends, without padding.
struct TerminalCodes {
    ParameterisedCode cup; // row, column, from 0
    ParameterisedCode hpa, vpa;
    ParameterisedCode cuf, cub, cud, cuu; // by a count
    ParameterisedCode setaf, setab;       // ANSI colour numbers
    std::string cr, cuf1, cub1, cud1, cuu1;
    std::string sc, rc; // DECSC and DECRC, which keep the attribute too; else empty
    std::string sgr0, bold, blink, rev, smul;
    std::string smacs, rmacs;
    std::array<char, 128> acs{}; // the terminal's character for each line-drawing letter
    // Deleting and inserting one character: ich1 (or ich) makes a blank, insert mode
    // (smir, rmir) inserts what is written; an entry may have either or both.
    std::string dch1, ich1, smir, rmir;
    std::string el; // erase to the end of the line, used only with bce
    bool autoMargins = true;
    bool eatsNewline = true; // xenl: the cursor waits at the right margin
    std::string civis, cnorm, cvvis, shapeBlock, shapeBar;

    // The entry loaded by setupterm or newterm.
    static TerminalCodes ofTerminal();
};

} // namespace tovik
