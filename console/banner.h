#pragma once

#include "console/console.h"

namespace tovik {

// Begins a screen: cleared in 15 on 0, the title on rows 1-2, the cursor at row 4, column 1.
void TitleBanner(Console& console);

// Prints the key prompt in 10 on 0 at the cursor and waits for any key. The colour stays.
void PressAnyKey(Console& console);

// A key prompt asked for while the list is locked, put off until the lock is given back, so
// that another copy waiting on the list never waits on this operator. What is written
// meanwhile stays on the screen; one prompt, at the end, stands for all that were owed.
class OwedKey {
public:
    explicit OwedKey(Console& console) : console_(console) {}
    OwedKey(const OwedKey&) = delete;
    OwedKey& operator=(const OwedKey&) = delete;

    void owe() { owed_ = true; }
    // PressAnyKey, if a prompt is owed; none is owed after.
    void ask();

private:
    Console& console_;
    bool owed_ = false;
};

// Ends the program with the screen and cursor left as they are.
[[noreturn]] void ExitProgram(Console& console, ExitStatus status);

} // namespace tovik
