#pragma once

#include <filesystem>

namespace tovik {

// The host path of the running program file, canonical; empty if the system does not say.
// A host path, not a DOS one: the program need not lie on a DOS drive.
std::filesystem::path ExePath();

} // namespace tovik
