#include "support/file_faults.h"

#include <unistd.h>

namespace tovik {
namespace {

// Test-only state: the file layer has no handle to pass it through, and one test process
// runs one session at a time.
struct FaultState {
    testing::Fault armed;
    std::vector<testing::SeenOperation> seen;
};

FaultState& state() {
    static FaultState s;
    return s;
}

} // namespace

namespace faults {

int Check(Operation operation, std::string_view path) {
    FaultState& s = state();
    s.seen.push_back({operation, std::string(path)});
    if (s.armed.at == 0 || static_cast<int>(s.seen.size()) != s.armed.at) {
        return 0;
    }
    if (s.armed.crash) {
        ::_exit(testing::CrashStatus);
    }
    return s.armed.error;
}

} // namespace faults

namespace testing {

void ArmFault(const Fault& fault) {
    state().armed = fault;
    state().seen.clear();
}

void DisarmFaults() {
    ArmFault(Fault{});
}

int FileOperationCount() {
    return static_cast<int>(state().seen.size());
}

const std::vector<SeenOperation>& FileOperations() {
    return state().seen;
}

const char* OperationName(faults::Operation operation) {
    switch (operation) {
    case faults::Operation::Create:
        return "create";
    case faults::Operation::Open:
        return "open";
    case faults::Operation::Write:
        return "write";
    case faults::Operation::Flush:
        return "flush";
    case faults::Operation::Close:
        return "close";
    case faults::Operation::Rename:
        return "rename";
    case faults::Operation::Delete:
        return "delete";
    case faults::Operation::Truncate:
        return "truncate";
    case faults::Operation::Link:
        return "link";
    }
    return "?";
}

} // namespace testing
} // namespace tovik
