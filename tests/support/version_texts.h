#pragma once

// The screen texts that carry the program's version, as the build's version makes them.
#include "console/program_version.h"

#include <string>

namespace tovik::test {

inline std::string WelcomeLine() {
    return "No configuration information exists yet.  Welcome to TOVIK " +
           std::string(ProgramVersion) + " Exp!";
}

// Row 1 of the title banner from column 14.
inline std::string BannerTitle() {
    return "TOVIK version " + std::string(ProgramVersion) + " Exp. - Teleconference Action Editor";
}

} // namespace tovik::test
