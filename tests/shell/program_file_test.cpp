/*
 * Tests how the configuration record is found and stored behind the program's own executable.
 * ImageSizeOf works out from the headers where a DOS, Windows or ELF program ends; ReadProgramFile
 * compares that with the file's length to judge what follows; WriteConfigRecord puts a new record
 * at that place. The executables are mostly built here byte by byte, with sizes that can be worked
 * out by hand, and the real program is tested as well. The failure cases check that a save which
 * does not succeed leaves the old file unchanged.
 */
#include "shell/program_file.h"
#include "support/installation.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using test::ProgramFileBytes;
using test::ReadText;
using test::TempTree;
using namespace std::string_literals;

// The size of the DOS images used below, and so the offset at which their record starts.
constexpr std::int64_t Image = 1024;

// Differs from a new record in its path, version and reserved bytes, with the first and the last
// reserved byte marked, so defaults cannot pass for it. Tests that replace a record use different
// scheme numbers to tell the old one from the new.
ConfigRecord SomeRecord(std::int16_t scheme = 3) {
    ConfigRecord record = ConfigRecord::New();
    record.SetRenegadePath("D:\\BBS\\");
    record.RenegadeVersion = 2;
    record.SchemeNumber = scheme;
    record.Reserved[0] = 0xAB;
    record.Reserved[41] = 0xCD;
    return record;
}

// The six bytes the size depends on: the letters MZ, the bytes used in the last page and the
// number of pages, both words with the low byte first.
std::string MzHeader(std::uint16_t lastPage, std::uint16_t pages) {
    return {'M',
            'Z',
            static_cast<char>(lastPage & 0xFF),
            static_cast<char>(lastPage >> 8),
            static_cast<char>(pages & 0xFF),
            static_cast<char>(pages >> 8)};
}

TEST(ImageSizeOf, DosExecutableFromItsHeader) {
    struct Case {
        std::uint16_t lastPage, pages;
        std::int64_t size;
    };
    // A page has 512 bytes. A last page of 0 means that it is full, so 2 pages give 1024;
    // otherwise it replaces one page: 100 and 3 give 2 * 512 + 100 = 1124. The counts 0x100 and
    // 0x0102 need the high byte of the page word.
    const Case cases[] = {
        {0, 1, 512},
        {0, 2, 1024},
        {100, 3, 1124},
        {0x1FF, 1, 511},
        {1, 0x100, 255 * 512 + 1},
        {0, 0x0102, 258 * 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastPage << " " << c.pages);
        EXPECT_EQ(ImageSizeOf(MzHeader(c.lastPage, c.pages)), c.size);
        // What follows the header does not count.
        EXPECT_EQ(ImageSizeOf(MzHeader(c.lastPage, c.pages) + std::string(5000, '\xFF')), c.size);
    }
}

// A Windows program of two sections, with or without COFF symbols and a signature after
// them; what is appended after all of that is no part of it.
std::string PeFile(std::uint32_t symbols, std::uint32_t signature) {
    std::string file(0x2200, '\0');
    // Writes the lowest width bytes of value, low byte first, whatever the byte order of the host.
    const auto put = [&](std::size_t at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            file[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
    };
    // The page words behind the MZ stay zero, so the size cannot come from the DOS header. The
    // offset at 0x3C leads to the PE header at 0x40.
    put(0, 0x5A4D, 2);
    put(0x3C, 0x40, 4);
    put(0x40, 0x4550, 4);
    put(0x40 + 6, 2, 2);        // sections
    put(0x40 + 12, symbols, 4); // the COFF symbols' offset, 10 of them
    put(0x40 + 16, symbols != 0 ? 10 : 0, 4);
    put(0x40 + 20, 0xF0, 2); // the optional header's size
    put(0x58, 0x20B, 2);     // PE32+
    // The directory entry for the signature: in PE32+ the directories begin 112 bytes into the
    // optional header, and this is the fifth, at 4 * 8. Its address is an offset in the file.
    put(0x58 + 112 + 32, signature, 4);
    put(0x58 + 112 + 36, signature != 0 ? 0x100 : 0, 4);
    // The section table follows the optional header. The first section takes 0x200 bytes at 0x400,
    // the second 0x1000 at 0x600, so the sections end at 0x1600.
    const std::size_t table = 0x58 + 0xF0;
    put(table + 16, 0x200, 4);
    put(table + 20, 0x400, 4);
    put(table + 40 + 16, 0x1000, 4);
    put(table + 40 + 20, 0x600, 4);
    if (symbols != 0) {
        // The string table lies right behind the ten symbols of 18 bytes each, and its length
        // counts these four bytes too.
        put(symbols + 10 * 18, 0x20, 4); // the string table's length
    }
    return file + std::string(3000, '\xAB');
}

TEST(ImageSizeOf, WindowsProgramToTheEndOfWhatItHolds) {
    const struct {
        const char* what;
        std::uint32_t symbols, signature;
        // The furthest end wins: the symbols add 180 and 0x20 bytes to 0x1600, and a signature of
        // 0x100 bytes at 0x2000 ends at 0x2100, although a gap lies between it and the sections.
        std::int64_t size;
    } cases[] = {
        {"sections only", 0, 0, 0x1600},
        {"with symbols and their names", 0x1600, 0, 0x1600 + 180 + 0x20},
        {"signed", 0, 0x2000, 0x2100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageSizeOf(PeFile(c.symbols, c.signature)), c.size) << c.what;
    }
}

TEST(ImageSizeOf, NothingForOtherFiles) {
    // Near misses: an MZ header one byte short of the six needed, the two letters swapped, and an
    // ELF magic with a wrong last letter. The s suffix keeps the zero bytes, at which a plain
    // literal would end.
    const std::string files[] = {
        "",
        "M",
        "MZ\x10\x00\x02"s,
        "ZM\x00\x00\x02\x00"s,
        "#!/bin/sh\nexit 0\n",
        "\x7f"
        "ELG" +
            std::string(100, '\x02'),
        std::string(512, '\0'),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ImageSizeOf(file), std::nullopt);
    }
}

// A small ELF file: headers, segments and sections at the given places, zeros elsewhere.
struct ElfPiece {
    std::uint32_t type; // section type; unused for segments
    std::uint64_t offset, size;
};

// Builds the 32-bit and the 64-bit form from the same places; the header types decide the field
// widths, hence the casts to each field's own type. A table offset of 0 with no entries leaves
// that table out.
template <class Ehdr, class Phdr, class Shdr>
std::string ElfFile(unsigned char elfClass, std::uint64_t phoff,
                    const std::vector<ElfPiece>& segments, std::uint64_t shoff,
                    const std::vector<ElfPiece>& sections, std::size_t fileSize) {
    std::string bytes(fileSize, '\0');
    // Copies a header as it lies in memory, which agrees with the ELFDATA2LSB mark only on a
    // little-endian host. Nothing is checked against the end: fileSize must reach past both
    // tables.
    const auto put = [&](std::uint64_t at, const auto& value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    Ehdr ehdr{};
    std::memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
    ehdr.e_ident[EI_CLASS] = elfClass;
    ehdr.e_ident[EI_DATA] = ELFDATA2LSB;
    ehdr.e_ident[EI_VERSION] = EV_CURRENT;
    ehdr.e_type = ET_EXEC;
    ehdr.e_ehsize = sizeof(Ehdr);
    ehdr.e_phoff = static_cast<decltype(ehdr.e_phoff)>(phoff);
    ehdr.e_phentsize = sizeof(Phdr);
    ehdr.e_phnum = static_cast<std::uint16_t>(segments.size());
    ehdr.e_shoff = static_cast<decltype(ehdr.e_shoff)>(shoff);
    ehdr.e_shentsize = sizeof(Shdr);
    ehdr.e_shnum = static_cast<std::uint16_t>(sections.size());
    put(0, ehdr);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Phdr phdr{};
        phdr.p_type = PT_LOAD;
        phdr.p_offset = static_cast<decltype(phdr.p_offset)>(segments[i].offset);
        phdr.p_filesz = static_cast<decltype(phdr.p_filesz)>(segments[i].size);
        // Larger than what the file holds, as with zeroed data. A size taken from p_memsz would
        // come out 0x10000 too big.
        phdr.p_memsz = phdr.p_filesz + 0x10000;
        put(phoff + i * sizeof(Phdr), phdr);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Shdr shdr{};
        shdr.sh_type = sections[i].type;
        shdr.sh_offset = static_cast<decltype(shdr.sh_offset)>(sections[i].offset);
        shdr.sh_size = static_cast<decltype(shdr.sh_size)>(sections[i].size);
        put(shoff + i * sizeof(Shdr), shdr);
    }
    return bytes;
}

std::string Elf64(std::uint64_t phoff, const std::vector<ElfPiece>& segments, std::uint64_t shoff,
                  const std::vector<ElfPiece>& sections, std::size_t fileSize) {
    return ElfFile<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(ELFCLASS64, phoff, segments, shoff, sections,
                                                       fileSize);
}

std::string Elf32(std::uint64_t phoff, const std::vector<ElfPiece>& segments, std::uint64_t shoff,
                  const std::vector<ElfPiece>& sections, std::size_t fileSize) {
    return ElfFile<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(ELFCLASS32, phoff, segments, shoff, sections,
                                                       fileSize);
}

// A damaged header may point its tables at the end of the file with entries too small to
// hold their fields: the fields past the end read as nothing, not out of bounds.
TEST(ImageSizeOf, DamagedElfHeaderReadsNothingPastTheEnd) {
    // With 39, the entry starts at 25 and the eight bytes of its p_filesz, 32 into it, cover 57 to
    // 64, while the last byte of the file is 63. With 1 and 8 the fields lie wholly or partly
    // further out.
    for (const std::size_t entrySize : {1, 8, 39}) {
        SCOPED_TRACE(entrySize);
        std::string file(64, '\0');
        file.replace(0, 6,
                     "\x7f"
                     "ELF\x02\x01");
        const auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
            for (std::size_t i = 0; i < width; ++i) {
                file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
        put(0x20, 64 - entrySize, 8); // program headers at the very end
        put(0x36, entrySize, 2);
        put(0x38, 1, 2);
        put(0x28, 63, 8); // section headers too
        put(0x3A, 1, 2);
        put(0x3C, 1, 2);
        ASSERT_TRUE(ImageSizeOf(file).has_value());
        // Only a lower bound, as an entry of 39 bytes overlaps the ELF header and takes its
        // numbers from there. The table itself ends at 64 in every round.
        EXPECT_GE(*ImageSizeOf(file), 64);
    }
}

TEST(ImageSizeOf, ElfEndsWithItsLastHeaderSectionOrSegment) {
    struct Case {
        const char* name;
        std::string file;
        std::int64_t size;
    };
    // In each case another part reaches furthest. Three section headers of 64 bytes at 0x300 end
    // at 0x300 + 192; a section of 0x85 bytes at 0x300 ends at 0x385, behind its table, which ends
    // at 0x280; a segment of 0x480 bytes at 0x100 ends at 0x580. The 32-bit cases need the smaller
    // entries of 40 bytes for a section header.
    const Case cases[] = {
        // .bss has no bytes in the file, however far its size reaches.
        {"section table last",
         Elf64(64, {{0, 0, 0x300}}, 0x300,
               {{SHT_NULL, 0, 0}, {SHT_PROGBITS, 0x200, 0x100}, {SHT_NOBITS, 0x300, 0x100000}},
               0x300 + 3 * 64),
         0x300 + 3 * 64},
        {"section behind the table",
         Elf64(64, {{0, 0, 0x200}}, 0x200, {{SHT_NULL, 0, 0}, {SHT_PROGBITS, 0x300, 0x85}}, 0x385),
         0x385},
        {"segment last",
         Elf64(64, {{0, 0, 0x100}, {0, 0x100, 0x480}}, 0x100, {{SHT_NULL, 0, 0}}, 0x580), 0x580},
        {"program header table last", Elf64(0x400, {{0, 0, 0x100}}, 0, {}, 0x400 + 56), 0x400 + 56},
        {"32-bit",
         Elf32(52, {{0, 0, 0x300}}, 0x300,
               {{SHT_NULL, 0, 0}, {SHT_PROGBITS, 0x200, 0x100}, {SHT_NOBITS, 0x300, 0x100000}},
               0x300 + 3 * 40),
         0x300 + 3 * 40},
        {"32-bit section behind the table",
         Elf32(52, {{0, 0, 0x100}}, 0x100, {{SHT_NULL, 0, 0}, {SHT_PROGBITS, 0x200, 0x33}}, 0x233),
         0x233},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageSizeOf(c.file), c.size);
        // A record behind the image must not move its end, or a second save would put the new
        // record behind the old one.
        EXPECT_EQ(ImageSizeOf(c.file + SomeRecord().ToBytes()), c.size);
    }
}

TEST(ImageSizeOf, BuiltExecutableIsAllImage) {
    const std::string file = ReadText(TOVIK_EXECUTABLE);
    // Stops if the path does not lead to a real program. The checks below also need the built file
    // to carry no record yet.
    ASSERT_GT(file.size(), 1000u) << TOVIK_EXECUTABLE;
    const auto size = static_cast<std::int64_t>(file.size());
    EXPECT_EQ(ImageSizeOf(file), size);
    EXPECT_EQ(ImageSizeOf(file + SomeRecord().ToBytes()), size);
}

TEST(ReadProgramFile, LengthDecidesTheRecordState) {
    struct Case {
        const char* name;
        std::string file;
        RecordState state;
    };
    const std::string image = ProgramFileBytes(Image);
    const std::string record = SomeRecord().ToBytes();
    // What counts is the number of bytes behind the image: 0 is Absent, 126 is Present, and 1,
    // 125, 127 or 252 are Invalid. A file shorter than its header says, or with no known header,
    // is Corrupt. Reading succeeds in all of these cases: the state tells them apart, not the
    // error.
    const Case cases[] = {
        {"image only", image, RecordState::Absent},
        {"one byte short", image.substr(0, Image - 1), RecordState::Corrupt},
        {"header only", image.substr(0, 6), RecordState::Corrupt},
        {"one byte more", image + "x", RecordState::Invalid},
        {"a record less one", image + record.substr(1), RecordState::Invalid},
        {"a record and one", image + record + "x", RecordState::Invalid},
        {"two records", image + record + record, RecordState::Invalid},
        {"record", image + record, RecordState::Present},
        {"neither MZ nor ELF", "Not a program\r\n", RecordState::Corrupt},
        {"empty", "", RecordState::Corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const auto path = tree.file("TOVIK.EXE", c.file).string();
        IoError error;
        const auto info = ReadProgramFile(path, error);
        ASSERT_TRUE(info) << error.message();
        EXPECT_EQ(info->State, c.state);
        // The size is what the header states, so it is 1024 even where only six bytes of the file
        // are left.
        if (c.file.substr(0, 2) == "MZ") {
            EXPECT_EQ(info->ImageSize, Image);
        }
        if (c.state == RecordState::Present) {
            EXPECT_EQ(info->Record, SomeRecord());
        }
    }
}

// The length alone makes the record Present. Its signature is read and kept, but not compared with
// that of a new record.
TEST(ReadProgramFile, AnySignatureIsAccepted) {
    ConfigRecord record = SomeRecord();
    record.Signature.fill('\0');
    TempTree tree;
    const auto path = tree.file("TOVIK.EXE", ProgramFileBytes(Image, record)).string();
    IoError error;
    const auto info = ReadProgramFile(path, error);
    ASSERT_TRUE(info) << error.message();
    EXPECT_EQ(info->State, RecordState::Present);
    EXPECT_EQ(info->Record, record);
}

TEST(ReadProgramFile, UnreadableFileIsAnError) {
    TempTree tree;
    // A directory does exist, so a test for existence alone would let the second path through.
    const std::string paths[] = {(tree.root() / "MISSING.EXE").string(),
                                 tree.dir("A.DIR").string()};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        IoError error;
        EXPECT_FALSE(ReadProgramFile(path, error));
        EXPECT_EQ(error.path, path);
        EXPECT_NE(error.code, 0);
        EXPECT_NE(error.message().find(path), std::string::npos) << error.message();
    }
}

// names must be given in sorted order: the entries are sorted because a directory_iterator returns
// them in no particular order, and names is compared as it stands.
bool SameEntries(const fs::path& dir, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found == names;
}

TEST(WriteConfigRecord, PutsTheRecordDirectlyBehindTheImage) {
    struct Case {
        const char* name;
        std::optional<ConfigRecord> before;
        fs::perms mode; // bits a usual umask would take away
    };
    const Case cases[] = {
        {"without a record", std::nullopt, fs::perms(0764)},
        {"with a record", SomeRecord(7), fs::perms(0666)},
    };
    const ConfigRecord record = SomeRecord(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const auto path = tree.file("bin/TOVIK.EXE", ProgramFileBytes(Image, c.before));
        fs::permissions(path, c.mode);

        IoError error;
        ASSERT_TRUE(WriteConfigRecord(path.string(), Image, record, error)) << error.message();
        // The whole file is compared: the image is unchanged, and an old record is replaced, not
        // followed by a second one.
        EXPECT_EQ(ReadText(path), ProgramFileBytes(Image, record));
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, c.mode);
        // A file made on the way to the new one must be gone again.
        EXPECT_TRUE(SameEntries(tree.root() / "bin", {"TOVIK.EXE"}));

        const auto info = ReadProgramFile(path.string(), error);
        ASSERT_TRUE(info) << error.message();
        EXPECT_EQ(info->State, RecordState::Present);
        EXPECT_EQ(info->Record, record);
    }
}

TEST(WriteConfigRecord, WorksOnTheBuiltExecutable) {
    TempTree tree;
    const auto path = (tree.root() / "tovik").string();
    fs::copy_file(TOVIK_EXECUTABLE, path);
    const std::string image = ReadText(path);
    const auto size = static_cast<std::int64_t>(image.size());

    IoError error;
    auto info = ReadProgramFile(path, error);
    ASSERT_TRUE(info) << error.message();
    EXPECT_EQ(info->State, RecordState::Absent);
    EXPECT_EQ(info->ImageSize, size);

    // The first round adds a record to the bare image, the second replaces it. Both pass the size
    // of the image, not the length the file has by then.
    for (const std::int16_t scheme : {4, 5}) {
        ASSERT_TRUE(WriteConfigRecord(path, size, SomeRecord(scheme), error)) << error.message();
        EXPECT_EQ(ReadText(path), image + SomeRecord(scheme).ToBytes());
        info = ReadProgramFile(path, error);
        ASSERT_TRUE(info) << error.message();
        EXPECT_EQ(info->State, RecordState::Present);
        EXPECT_EQ(info->ImageSize, size);
        EXPECT_EQ(info->Record, SomeRecord(scheme));
    }
}

TEST(WriteConfigRecord, FailedSaveLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        std::int64_t imageSize;
    };
    // In the first case a directory that is not empty holds the name with ".new" behind it, so no
    // file can be created there or simply take its place. In the second, 2048 bytes of image are
    // asked of a file that has 1024 and a record of 126.
    const Case cases[] = {
        {"name of the new file taken",
         [](const fs::path& file) { fs::create_directories(file.string() + ".new/keep"); }, Image},
        {"image longer than the file", [](const fs::path&) {}, Image * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::string before = ProgramFileBytes(Image, SomeRecord(7));
        const auto path = tree.file("TOVIK.EXE", before);
        c.prepare(path);

        IoError error;
        EXPECT_FALSE(WriteConfigRecord(path.string(), c.imageSize, SomeRecord(2), error));
        EXPECT_EQ(ReadText(path), before);
        EXPECT_NE(error.message().find(path.string()), std::string::npos) << error.message();
        // Asks for a regular file and not for mere existence, since the directory made by the
        // first case may still be there.
        EXPECT_FALSE(fs::is_regular_file(path.string() + ".new"));
    }
}

TEST(WriteConfigRecord, MissingDirectoryIsAnError) {
    TempTree tree;
    const auto path = (tree.root() / "gone" / "TOVIK.EXE").string();
    IoError error;
    EXPECT_FALSE(WriteConfigRecord(path, Image, SomeRecord(), error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_NE(error.message().find(path), std::string::npos) << error.message();
    // A failed save must not create the directory it was pointed at.
    EXPECT_FALSE(fs::exists(tree.root() / "gone"));
}

TEST(WriteConfigRecord, UnwritableDirectoryLeavesTheFileAsItWas) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    TempTree tree;
    const std::string before = ProgramFileBytes(Image);
    const auto path = tree.file("bin/TOVIK.EXE", before);
    // Takes away the right to create or rename entries in the directory, while the mode of the
    // program file stays as it was.
    fs::permissions(tree.root() / "bin", fs::perms(0555));

    IoError error;
    EXPECT_FALSE(WriteConfigRecord(path.string(), Image, SomeRecord(), error));
    // Given back before the checks, because entries can be removed from a directory only with
    // write permission on it and the tree has to be cleared away. The line above must stay an
    // EXPECT: an ASSERT would return without reaching this one.
    fs::permissions(tree.root() / "bin", fs::perms(0755));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(error.code, EACCES);
    EXPECT_NE(error.message().find(path.string()), std::string::npos) << error.message();
    EXPECT_TRUE(SameEntries(tree.root() / "bin", {"TOVIK.EXE"}));
}

} // namespace
} // namespace tovik
