// A list directory the program may not write: a change is refused with the system's
// reason, and the list stays as it was.
#include "refused_change.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::CreateWink;
using test::EditKiss;
using test::ExpectRefused;
using test::Installation;
using test::StartList;

constexpr uid_t Nobody = 65534;

struct ReadOnlyCase {
    const char* what;
    const std::vector<DosKey>* keys;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
    *os << c.what;
}

const ReadOnlyCase ReadOnlyCases[] = {
    {"edit", &EditKiss},
    {"create", &CreateWink},
};

class ReadOnlyListDir : public ::testing::TestWithParam<ReadOnlyCase> {
protected:
    ReadOnlyListDir() {
        install.writeProgramFile(Installation::Configured());
        install.tree.file("c/RENEGADE/MISC/ACTIONS.LST", StartList);
    }
    ~ReadOnlyListDir() override {
        // Writable again, so that the scratch tree can be removed.
        std::error_code ec;
        fs::permissions(misc(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::path misc() const { return install.onC("RENEGADE/MISC"); }

    Installation install;
};

TEST_P(ReadOnlyListDir, RefusesTheChangeWithTheReason) {
    // Root may write anywhere, so the program runs as nobody; the tree stays root's and only
    // needs to be readable. Anyone else owns the tree, and the list is made read-only too.
    const bool root = ::geteuid() == 0;
    for (const auto& entry : fs::recursive_directory_iterator(install.tree.root())) {
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    }
    ::chmod(install.tree.root().c_str(), 0755);
    ::chmod(misc().c_str(), 0555);
    if (!root) {
        ::chmod(install.onC("RENEGADE/MISC/ACTIONS.LST").c_str(), 0444);
    }
    const auto unprivileged = [root] {
        if (!root) {
            return true;
        }
        return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 &&
               ::geteuid() == Nobody;
    };
    if (root) {
        // A system that cannot give up root this way leaves nothing to test.
        const auto probe = test::RunInChild([&] {
            test::SessionReport report;
            report.status = unprivileged() && ::access(misc().c_str(), R_OK | X_OK) == 0 &&
                                    ::access(misc().c_str(), W_OK) != 0
                                ? 0
                                : test::SetUpFailed;
            return report;
        });
        if (!probe.reported || probe.report.status != 0) {
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        }
    }
    ExpectRefused(install, *GetParam().keys, std::strerror(EACCES), unprivileged, unprivileged);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReadOnlyListDir, ::testing::ValuesIn(ReadOnlyCases),
                         test::CaseName<ReadOnlyCase>);

} // namespace
} // namespace tovik
