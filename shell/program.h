#pragma once

#include "console/console.h"

namespace tovik {

// Everything that lives for the whole run, handed to the code that needs it.
struct Program {
    explicit Program(Console& console) : console(console) {}

    Console& console;
};

} // namespace tovik
