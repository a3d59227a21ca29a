/*
 * Checks the readers of RENEGADE.DAT and SCHEME.DAT on byte strings built in memory, without
 * touching a disk. The first group decides which of two layouts a file has and takes the two
 * directories from it. The second follows a scheme from the file's length to a record's offset,
 * then to the name and colours inside that record. The last test joins the results: the
 * directories and the version together pick the directory of the lists.
 */
#include "state/renegade_files.h"
#include "support/installation.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tovik {
namespace {

using test::RenegadeDat;
using test::SchemeDat;

// Writes one length byte and then the text, overwriting as many bytes as it inserts, so the string
// keeps its size. At 275, "Z:\" puts 3 into byte 275 and the text into 276 to 278. The caller must
// make sure that the text fits and is shorter than 256.
void putLengthPrefixed(std::string& bytes, std::size_t at, const std::string& text) {
    bytes[at] = static_cast<char>(text.size());
    bytes.replace(at + 1, text.size(), text);
}

// The layout of Renegade 1.19 and later: the directories at 275 and 316, something else in
// the first bytes.
std::string LaterRenegadeDat(const std::string& atStart, const std::string& dataDir,
                             const std::string& miscDir, std::size_t size = 357) {
    // Built at 400 bytes so both fields fit, then cut or extended with zero bytes at the end. The
    // default 357 is where the second field ends: 316 plus a length byte and 40 characters. The
    // second directory of the older layout stays empty, which shows when that layout was chosen.
    std::string bytes = RenegadeDat(atStart, "", 400);
    putLengthPrefixed(bytes, 275, dataDir);
    putLengthPrefixed(bytes, 316, miscDir);
    bytes.resize(size);
    return bytes;
}

TEST(ParseRenegadeDirs, ReadsTheLayoutTheFileHas) {
    struct Case {
        const char* name;
        std::string file;
        RenegadeDirs dirs;
    };
    // Two fields of 41 bytes each whose length bytes claim 200 and 255. Both texts fill their 40
    // characters exactly, so reading beyond them would bring in the next length byte or the \x01
    // filler.
    std::string tooLong(100, '\x01');
    tooLong[0] = static_cast<char>(200);
    tooLong.replace(1, 40, "C:\\" + std::string(36, 'D') + "\\");
    tooLong[41] = static_cast<char>(255);
    tooLong.replace(42, 40, std::string(40, 'M'));

    // A letter, a colon and a backslash at the start mean the older layout. Otherwise the
    // directory at 275 is tried, and it must also end in a backslash. If the file is shorter than
    // 357 bytes or nothing suitable stands there, the older fields are returned as they are, even
    // a "Renegade" that is no directory.
    const Case cases[] = {
        {"older",
         RenegadeDat("C:\\RG\\DATA\\", "C:\\RG\\MISC\\"),
         {"C:\\RG\\DATA\\", "C:\\RG\\MISC\\"}},
        {"lengths above 40", tooLong, {"C:\\" + std::string(36, 'D') + "\\", std::string(40, 'M')}},
        {"no trailing backslash kept as stored",
         RenegadeDat("C:\\RGDATA", "C:\\RGMISC"),
         {"C:\\RGDATA", "C:\\RGMISC"}},
        {"empty data dir", RenegadeDat("", "C:\\RG\\MISC\\"), {"", "C:\\RG\\MISC\\"}},
        {"empty data dir, nothing at 275",
         RenegadeDat("", "C:\\RG\\MISC\\", 400),
         {"", "C:\\RG\\MISC\\"}},
        {"later",
         LaterRenegadeDat("Renegade", "C:\\BBS\\DATA\\", "C:\\BBS\\MISC\\"),
         {"C:\\BBS\\DATA\\", "C:\\BBS\\MISC\\"}},
        {"later, longer file",
         LaterRenegadeDat("", "c:\\bbs\\", "C:\\BBS\\MISC\\", 5000),
         {"c:\\bbs\\", "C:\\BBS\\MISC\\"}},
        {"later, smallest directory", LaterRenegadeDat("", "Z:\\", "C:\\M\\"), {"Z:\\", "C:\\M\\"}},
        {"too short for the later layout",
         LaterRenegadeDat("Renegade", "C:\\BBS\\DATA\\", "C:\\BBS\\MISC\\", 356),
         {"Renegade", ""}},
        {"older directory wins over one at 275",
         LaterRenegadeDat("C:\\OLD\\", "C:\\BBS\\DATA\\", "C:\\BBS\\MISC\\"),
         {"C:\\OLD\\", ""}},
        {"no directory at 275 either",
         LaterRenegadeDat("Renegade", "C:\\BBS", "C:\\BBS\\MISC\\"),
         {"Renegade", ""}},
        {"drive must be a letter", LaterRenegadeDat("", "1:\\BBS\\", "C:\\BBS\\MISC\\"), {"", ""}},
        {"backslash after the colon",
         LaterRenegadeDat("C:BBS\\", "C:\\BBS\\", "C:\\M\\"),
         {"C:\\BBS\\", "C:\\M\\"}},
        {"network path at start",
         LaterRenegadeDat("\\\\SRV\\", "C:\\BBS\\", "C:\\M\\"),
         {"C:\\BBS\\", "C:\\M\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenegadeDirs dirs = ParseRenegadeDirs(c.file);
        EXPECT_EQ(dirs.DataDir, c.dirs.DataDir);
        EXPECT_EQ(dirs.MiscDir, c.dirs.MiscDir);
    }
}

TEST(SchemeFile, LengthCountAndRecordOffset) {
    struct LengthCase {
        std::int64_t length;
        bool valid;
        std::int64_t count;
    };
    // A valid length is a multiple of 231 above zero. The count is a plain division that ignores a
    // remainder, so 463 bytes still count 2 schemes while being invalid; callers have to ask both
    // questions.
    const LengthCase lengths[] = {
        {0, false, 0},   {230, false, 0},        {231, true, 1},
        {232, false, 1}, {461, false, 1},        {462, true, 2},
        {463, false, 2}, {231 * 141, true, 141}, {231 * 200, true, 200},
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(SchemeFileLengthValid(c.length), c.valid);
        EXPECT_EQ(SchemeCount(c.length), c.count);
    }

    // Beyond scheme 142 the offset no longer fits 16 bits.
    const std::pair<int, std::int64_t> offsets[] = {
        {1, 0},           {2, 231},         {141, 231 * 140},
        {142, 231 * 141}, {200, 231 * 199}, {32767, 231 * 32766LL},
    };
    // Schemes count from 1, so the offset is 231 times the number less one. Scheme 142 starts at
    // 32571, and the next one at 32802, above the 32767 of a signed 16-bit value.
    for (const auto& [scheme, offset] : offsets) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(SchemeRecordOffset(scheme), offset);
    }
}

TEST(SchemeFile, NameAndColoursOfEachRecord) {
    // Values with the high bit set, clear, alone and combined, so a colour that is masked or
    // sign-extended on its way shows up.
    const std::array<std::uint8_t, 10> allBits{0x00, 0x01, 0x0F, 0x10, 0x70,
                                               0x7F, 0x80, 0x8F, 0xFE, 0xFF};
    const std::vector<test::SchemeFixture> schemes{
        {"Renegade default"},
        {"", allBits},
        {std::string(30, 'N'), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // The length byte says 45; only 30 characters are stored, the colours follow.
        {std::string(30, 'L') + std::string(15, 'x'), {0xC1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    const std::string file = SchemeDat(schemes);
    // Guards the fixture: if the length byte had been cut to 30 while writing, the fourth scheme
    // would no longer test an overlong name.
    ASSERT_EQ(static_cast<std::uint8_t>(file[static_cast<std::size_t>(SchemeRecordOffset(4))]), 45);

    const std::string names[] = {"Renegade default", "", std::string(30, 'N'),
                                 std::string(30, 'L')};
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        // Each parser gets exactly one record, so reading past its end cannot silently pick up the
        // next scheme.
        const std::string record(
            file.substr(static_cast<std::size_t>(SchemeRecordOffset(s)), SchemeRecordSize));
        EXPECT_EQ(ParseSchemeName(record), names[s - 1]);
        EXPECT_EQ(ParseSchemeColors(record), SchemeColors(schemes[s - 1].colors));
    }
}

// Only 1 selects the data directory. The unset 0, the current 2 and values outside the range fall
// to the misc directory.
TEST(ChooseListDir, DataDirOnlyForTheOldestVersion) {
    const RenegadeDirs dirs{"C:\\RG\\DATA\\", "C:\\RG\\MISC\\"};
    EXPECT_EQ(ChooseListDir(dirs, 1), dirs.DataDir);
    for (const int version : {0, 2, 3, -1}) {
        EXPECT_EQ(ChooseListDir(dirs, version), dirs.MiscDir) << version;
    }
}

} // namespace
} // namespace tovik
