#pragma once

#include "platform/file_faults.h"

#include <string>
#include <vector>

namespace tovik::testing {

// What happens at the armed file operation.
struct Fault {
    int at = 0;         // the n-th operation counted from arming, from 1; 0 arms nothing
    int error = 0;      // the errno it fails with, or
    bool crash = false; // the process ends there at once, with CrashStatus
};

inline constexpr int CrashStatus = 86;

// Arms one fault and restarts the count; every operation is counted whether armed or not.
void ArmFault(const Fault& fault);
void DisarmFaults();
// The operations seen since the last ArmFault or DisarmFaults, in order.
int FileOperationCount();
struct SeenOperation {
    faults::Operation operation;
    std::string path;
};
const std::vector<SeenOperation>& FileOperations();
const char* OperationName(faults::Operation operation);

} // namespace tovik::testing
