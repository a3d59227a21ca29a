#pragma once

#include "platform/files/file_faults.h"
#include "platform/files/host_file.h"

#include <functional>
#include <string>
#include <vector>

namespace tovik::test {

// What happens at the armed file operation.
struct Fault {
    int at = 0;         // the n-th operation counted from arming, from 1; 0 arms nothing
    int error = 0;      // the errno it fails with, or
    bool crash = false; // the process ends there at once, with CrashStatus, or
    // the power fails right before it (see CutPower), and the process ends with CrashStatus
    bool powerCut = false;
    // Where a power cut is modelled: these directories and the files in them (not below).
    std::vector<std::string> durableDirs{};
    // The n-th flush (of a file or a directory) counted from arming claims success and makes
    // nothing durable, as if the program had left it out; 0 skips none.
    int skipFlush = 0;
    // Every hard link fails with this errno, as on a file system that has none; 0: none do.
    int linkError = 0;
    // Done right before the armed operation, which then goes on: another program's step at
    // that very moment. It must not use the program's file layer.
    std::function<void()> act{};
};

inline constexpr int CrashStatus = 86;

// Arms one fault and restarts the count; every operation is counted whether armed or not.
void ArmFault(const Fault& fault);
void DisarmFaults();
// Lets the DOS view keep listings as the program does, while no fault is armed; tests that
// count operations leave it off, so that every run of a sweep makes the same ones.
void KeepListings(bool keep);
// A power cut now, as the armed fault's durableDirs see it: each file there back to what
// its last flush made durable (a file never flushed is empty), each directory's names back
// to its last flush (renames, links, creations and removals since then undone); then the
// process ends with CrashStatus. Files flushed before arming count as durable.
[[noreturn]] void CutPower();
// The operations seen since the last ArmFault or DisarmFaults, in order.
int FileOperationCount();
struct SeenOperation {
    faults::Operation operation;
    std::string path;
};
const std::vector<SeenOperation>& FileOperations();
const char* OperationName(faults::Operation operation);

// A failure armed with this errno as the host reports it: its code and its own words.
inline IoError ArmedFailure(int error) {
    return IoError{"", "", faults::InjectedCode(error)};
}

} // namespace tovik::test
