// A file size limit that stops a write part of the way, as a full disk does: the part
// written must not stay in the list.
#include "refused_change.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace tovik {
namespace {

using test::CreateWink;
using test::EditedList;
using test::EditKiss;
using test::ExpectRefused;
using test::Installation;
using test::NothingToSetUp;
using test::StartList;
using test::WinkRecord;

struct LimitCase {
    const char* what;
    const std::vector<DosKey>* keys;
    rlim_t limit; // bytes any file may grow to
};
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.what;
}

const LimitCase LimitCases[] = {
    // Create appends in place: the limit falls inside the new record.
    {"create, nothing of the record fits", &CreateWink, StartList.size()},
    {"create, one byte of it fits", &CreateWink, StartList.size() + 1},
    {"create, half of it fits", &CreateWink, StartList.size() + WinkRecord.size() / 2},
    {"create, all but its last byte fits", &CreateWink, StartList.size() + WinkRecord.size() - 1},
    // Edit writes the whole list into ACTIONS.TMP.
    {"edit, nothing fits", &EditKiss, 0},
    {"edit, one byte fits", &EditKiss, 1},
    {"edit, half the list fits", &EditKiss, EditedList.size() / 2},
    {"edit, all but the last byte fits", &EditKiss, EditedList.size() - 1},
};

class WriteLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WriteLimit, StopsWithAReportAndTheListAsItWas) {
    const LimitCase& c = GetParam();
    Installation install;
    install.writeProgramFile(Installation::Configured());
    install.tree.file("c/RENEGADE/MISC/ACTIONS.LST", StartList);
    const auto limitFileSize = [&] {
        // Past the limit a write fails with EFBIG instead of ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.limit, c.limit};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    ExpectRefused(install, *c.keys, std::strerror(EFBIG), limitFileSize, NothingToSetUp);
}

INSTANTIATE_TEST_SUITE_P(Changes, WriteLimit, ::testing::ValuesIn(LimitCases),
                         test::CaseName<LimitCase>);

} // namespace
} // namespace tovik
