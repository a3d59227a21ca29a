#pragma once

#include <optional>
#include <string>

// What Linux tells about a process and a terminal, read from outside.
namespace tovik::e2e {

struct ProcStat {
    char state = '?';  // R running, S sleeping, Z zombie, ...
    long cpuTicks = 0; // user plus system time, in clock ticks
    std::string name;  // the executable's name, at most 15 characters
};

std::optional<ProcStat> readProcStat(int pid);

// Clock ticks per second, the unit of ProcStat::cpuTicks.
long ticksPerSecond();

// Bytes typed at a terminal (a pty slave path) that no process has read yet.
std::optional<int> unreadInput(const std::string& tty);

} // namespace tovik::e2e
