/*
 * Turns the loaded terminal entry into a table of strings ready to send, so an entry must be
 * loaded before ofTerminal is called. Plain strings are copied there and then without padding;
 * parameterised ones keep their raw code and are expanded the first time each value is used. What
 * the entry lacks stays empty.
 */
#include "platform/terminal/terminal_codes.h"

#include "platform/screen/screen_model.h"
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <utility>

namespace tovik {
namespace {

constexpr int Colours = 16;

ParameterisedCode fromEntry(const char* name, int firstValues, int secondValues = 1) {
    const char* code = terminfo::capability(name);
    return code != nullptr ? ParameterisedCode(code, terminfo::expand, firstValues, secondValues)
                           : ParameterisedCode();
}

} // namespace

ParameterisedCode::ParameterisedCode(std::string code, Expand expand, int firstValues,
                                     int secondValues)
    : code_(std::move(code)), expand_(expand), firstValues_(firstValues),
      secondValues_(secondValues), done_(static_cast<std::size_t>(firstValues * secondValues)),
      known_(static_cast<std::size_t>(firstValues * secondValues)) {}

const std::string& ParameterisedCode::operator()(int first, int second) const {
    static const std::string none;
    if (code_.empty() || first < 0 || second < 0 || first >= firstValues_ ||
        second >= secondValues_) {
        return none;
    }
    // The table holds all second values of one first value together: with 80 columns, row 2 and
    // column 5 are at 2 * 80 + 5 = 165.
    const auto at = static_cast<std::size_t>(first * secondValues_ + second);
    // Tracked apart from the text because an expansion can itself come out empty, and would
    // otherwise be worked out again at each call.
    if (!known_[at]) {
        done_[at] = expand_(code_, first, second);
        known_[at] = true;
    }
    return done_[at];
}

TerminalCodes TerminalCodes::ofTerminal() {
    TerminalCodes c;
    c.cup = fromEntry("cup", ScreenRows, ScreenCols);
    c.hpa = fromEntry("hpa", ScreenCols);
    c.vpa = fromEntry("vpa", ScreenRows);
    // These take a count, not a position from 0, so the full width is a valid value too: 0 to 80
    // needs 81 entries.
    c.cuf = fromEntry("cuf", ScreenCols + 1);
    c.cub = fromEntry("cub", ScreenCols + 1);
    c.cud = fromEntry("cud", ScreenRows + 1);
    c.cuu = fromEntry("cuu", ScreenRows + 1);
    c.setaf = fromEntry("setaf", Colours);
    c.setab = fromEntry("setab", Colours);
    c.cr = terminfo::plain("cr");
    c.cuf1 = terminfo::plain("cuf1");
    c.cub1 = terminfo::plain("cub1");
    c.cud1 = terminfo::plain("cud1");
    c.cuu1 = terminfo::plain("cuu1");
    // Only the DEC forms are known to keep the attribute along with the place.
    if (terminfo::plain("sc") == "\x1b"
                                 "7" &&
        terminfo::plain("rc") == "\x1b"
                                 "8") {
        // The literal is in two pieces because a hex escape takes in all hex digits that follow
        // it: the 7 would become part of the character's code.
        c.sc = "\x1b"
               "7";
        c.rc = "\x1b"
               "8";
    }
    c.sgr0 = terminfo::plain("sgr0");
    c.bold = terminfo::plain("bold");
    c.blink = terminfo::plain("blink");
    c.rev = terminfo::plain("rev");
    c.smul = terminfo::plain("smul");
    c.smacs = terminfo::plain("smacs");
    c.rmacs = terminfo::plain("rmacs");
    if (const char* acsc = terminfo::capability("acsc")) {
        // The string is made of pairs, a letter and then the terminal's character for it. An odd
        // one at the end is dropped, and a letter of 128 or more has no place in the table.
        for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
            const auto letter = static_cast<unsigned char>(p[0]);
            if (letter < c.acs.size()) {
                c.acs[letter] = p[1];
            }
        }
    }
    c.dch1 = terminfo::oneCharacter("dch1", "dch");
    c.ich1 = terminfo::oneCharacter("ich1", "ich");
    // Insert mode only where a character written in it is all that is inserted.
    if (terminfo::capability("ip") == nullptr && terminfo::capability("ic") == nullptr) {
        c.smir = terminfo::plain("smir");
        c.rmir = terminfo::plain("rmir");
    }
    // Erasing fills with the set background only where the entry says so (bce).
    if (tigetflag(const_cast<char*>("bce")) > 0) {
        c.el = terminfo::plain("el");
    }
    // tigetflag gives -1 for a name that is no boolean capability, so only a value above 0 counts
    // as set.
    c.autoMargins = tigetflag(const_cast<char*>("am")) > 0;
    c.eatsNewline = tigetflag(const_cast<char*>("xenl")) > 0;
    c.civis = terminfo::plain("civis");
    c.cnorm = terminfo::plain("cnorm");
    c.cvvis = terminfo::plain("cvvis");
    c.shapeBlock = terminfo::parameterised("Ss", 1);
    c.shapeBar = terminfo::parameterised("Ss", 3);
    return c;
}

} // namespace tovik
