// A board at work around the program: Renegade nodes reading ACTIONS.LST while it is
// rewritten, and a disk that fills while ACTIONS.ASC is written.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;

using test::ReadText;

class BusyBoardE2e : public ::testing::Test {
protected:
    void SetUp() override { InstallDemo(dir, DemoRecord()); }

    fs::path misc(const std::string& name) const { return dir / "RENEGADE/MISC" / name; }

    TmuxSession session;
    fs::path dir = session.scratchDir();
};

// What a node finds each time it opens the list.
struct Reads {
    long opens = 0;
    long missing = 0; // no file of that name
    long partial = 0; // neither list whole
};

// Opens and reads the list as fast as it can until told to stop.
Reads readInALoop(const fs::path& list, const std::string& before, const std::string& after,
                  const std::atomic<bool>& stop) {
    Reads reads;
    std::string bytes;
    while (!stop) {
        const int fd = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
        ++reads.opens;
        if (fd < 0) {
            reads.missing += errno == ENOENT;
            continue;
        }
        bytes.clear();
        char buffer[1 << 14];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        reads.partial += bytes != before && bytes != after;
    }
    return reads;
}

TEST_F(BusyBoardE2e, ANodeReadingDuringRewritesAlwaysFindsAWholeList) {
    // Many other files in the directory make each rename slower, the gap between two of
    // them wider.
    for (int i = 0; i < 2000; ++i) {
        std::ofstream(misc("MSG" + std::to_string(i) + ".TXT")) << i;
    }
    ASSERT_TRUE(session.start(DemoLaunch(dir)));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    const std::string before = ReadText(misc("ACTIONS.LST"));

    // The first sort changes the order; the later ones rewrite the sorted list as it is.
    // Each Yes is one full rewrite.
    std::atomic<bool> stop = false;
    std::string sorted;
    constexpr int Rewrites = 12;
    ASSERT_TRUE(SortAndSave(session));
    sorted = ReadText(misc("ACTIONS.LST"));
    ASSERT_NE(sorted, before);
    Reads reads;
    std::thread reader([&] { reads = readInALoop(misc("ACTIONS.LST"), before, sorted, stop); });
    // A failed step must still stop and join the reader.
    ::testing::AssertionResult rewritten = ::testing::AssertionSuccess();
    for (int i = 1; i < Rewrites && rewritten; ++i) {
        rewritten = SortAndSave(session);
    }
    stop = true;
    reader.join();
    ASSERT_TRUE(rewritten);
    std::cout << "Reader during " << Rewrites - 1 << " rewrites: " << reads.opens << " opens, "
              << reads.missing << " without a list, " << reads.partial << " not a whole list\n";
    RecordProperty("opens", static_cast<int>(reads.opens));
    EXPECT_GT(reads.opens, 0);
    EXPECT_EQ(reads.missing, 0);
    EXPECT_EQ(reads.partial, 0);
}

// A write that stops part of the way under key M, as on a full disk (a file size limit
// stands in for the disk): the old printable list stays whole, and nothing half-written
// is left beside it.
TEST_F(BusyBoardE2e, AFullDiskUnderMakeLeavesTheOldPrintableListWhole) {
    const std::string old = "|14The list as it was.\r\n";
    std::ofstream(misc("ACTIONS.ASC"), std::ios::binary) << old;
    // Enough names that the printable list outgrows the limit.
    std::string list;
    for (int i = 0; i < 300; ++i) {
        list += "NAME" + std::to_string(i) + "\r\na\r\nb\r\nc\r\nd\r\n";
    }
    std::ofstream(misc("ACTIONS.LST"), std::ios::binary | std::ios::trunc) << list;
    Launch launch = DemoLaunch(dir);
    // 4 blocks of 512 bytes; past them a write fails (EFBIG) instead of ending the program.
    launch.command = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\"",
                      (dir / "tovik").string()};
    ASSERT_TRUE(session.start(launch));
    ASSERT_TRUE(session.waitForText("[Q]uit TOVIK"));
    session.sendKey("m");
    ASSERT_TRUE(session.waitForText("ACTIONS.$$$: File too l")); // the line wraps
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(ReadText(misc("ACTIONS.ASC")), old);
    EXPECT_FALSE(fs::exists(misc("ACTIONS.$$$")));
    EXPECT_EQ(ReadText(misc("ACTIONS.LST")), list);
}

} // namespace
} // namespace tovik::e2e
