#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tovik {

// The host path of the running program file, canonical; empty if the system does not say.
// A host path, not a DOS one: the program need not lie on a DOS drive.
std::filesystem::path ExePath();

// `path` as ExePath names files, links and dots resolved, so that the two compare; `path`
// itself when it cannot be resolved.
std::string CanonicalPath(std::string_view path);

// Removes what a save of the configuration left beside the program file where the host
// cannot replace a running program (Windows: the former file, renamed aside).
void RemoveFormerProgramFile(const std::filesystem::path& exePath);

} // namespace tovik
