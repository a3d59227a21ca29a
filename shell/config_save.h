#pragma once

#include "state/program.h"

#include <optional>
#include <string>
#include <vector>

namespace tovik {

// Why Setup may not write the record into the program file, or nothing when it may. Only a
// program file that is fixed so has its record in the per-user file: a copy that may be
// written keeps its own, and never reads or writes the per-user file.
std::optional<std::string> WhyProgramFileFixed(const Program& program);
std::optional<std::string> WhyProgramFileFixed(const std::string& programPath,
                                               const std::string& packagedPath);

// Stores `record` where the next start-up reads it: where it was found, and a new record
// in the program file when that may be written, otherwise in the per-user file. Nothing on
// success; otherwise a line for each place tried, saying why it failed, then the way out.
// A record saved, Setup found the board: the drive mapping of this run is remembered for
// this program file, so that a start without TOVIK_DRIVES finds the board again.
std::vector<std::string> SaveConfiguration(const Program& program, const ConfigRecord& record);

// Remembers the mapping of this run for this program file in the per-user drives file; a
// failure leaves it as it was and says nothing, the record being saved already.
void RememberDrives(const Program& program);

} // namespace tovik
