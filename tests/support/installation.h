#pragma once

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_view.h"
#include "state/config_record.h"
#include "support/temp_tree.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovik::test {

// One colour scheme as SCHEME.DAT holds it.
struct SchemeFixture {
    std::string name;
    std::array<std::uint8_t, 10> colors{15, 7, 13, 11, 9, 14, 31, 12, 142, 10};
};

// RENEGADE.DAT in the layout of the older releases: the two directories at bytes 0 and 41,
// padded to `size` bytes.
inline std::string RenegadeDat(const std::string& dataDir, const std::string& miscDir,
                               std::size_t size = 82) {
    std::string bytes(std::max<std::size_t>(size, 82), '\0');
    bytes[0] = static_cast<char>(dataDir.size());
    bytes.replace(1, dataDir.size(), dataDir);
    bytes[41] = static_cast<char>(miscDir.size());
    bytes.replace(42, miscDir.size(), miscDir);
    bytes.resize(size);
    return bytes;
}

inline std::string SchemeDat(const std::vector<SchemeFixture>& schemes) {
    std::string bytes;
    for (const auto& scheme : schemes) {
        std::string record(231, '\0');
        record[0] = static_cast<char>(scheme.name.size());
        record.replace(1, std::min<std::size_t>(scheme.name.size(), 30), scheme.name, 0, 30);
        for (std::size_t i = 0; i < scheme.colors.size(); ++i) {
            record[31 + i] = static_cast<char>(scheme.colors[i]);
        }
        bytes += record;
    }
    return bytes;
}

// A program file that is a DOS executable of `imageSize` bytes (a multiple of 512), with
// `record` behind the image when given.
inline std::string ProgramFileBytes(std::size_t imageSize,
                                    const std::optional<ConfigRecord>& record = std::nullopt) {
    std::string bytes(imageSize, '\x90');
    const std::size_t pages = imageSize / 512;
    bytes.replace(0, 6,
                  std::string{'M', 'Z', 0, 0, static_cast<char>(pages & 0xFF),
                              static_cast<char>(pages >> 8)});
    if (record) {
        bytes += record->ToBytes();
    }
    return bytes;
}

// A Renegade installation on drive C: of a scratch tree: C:\RENEGADE\RENEGADE.DAT naming
// C:\RENEGADE\DATA\ and C:\RENEGADE\MISC\, three schemes, and the program file beside it.
class Installation {
public:
    static constexpr std::size_t ImageSize = 1024;

    Installation() {
        tree.file("c/RENEGADE/RENEGADE.DAT",
                  RenegadeDat("C:\\RENEGADE\\DATA\\", "C:\\RENEGADE\\MISC\\"));
        tree.file("c/RENEGADE/DATA/SCHEME.DAT",
                  SchemeDat({{"Renegade default"},
                             {"Blue", {9, 1, 11, 3, 9, 1, 11, 3, 9, 1}},
                             {"Green", {10, 2, 10, 2, 10, 2, 10, 2, 10, 2}}}));
        tree.dir("c/RENEGADE/MISC");
        writeProgramFile(std::nullopt);
    }

    // The record a finished Setup stores for this installation.
    static ConfigRecord Configured(int version = 2, int scheme = 1) {
        ConfigRecord record = ConfigRecord::New();
        record.SetRenegadePath("C:\\RENEGADE\\");
        record.RenegadeVersion = static_cast<std::int16_t>(version);
        record.SchemeNumber = static_cast<std::int16_t>(scheme);
        return record;
    }

    void writeProgramFile(const std::optional<ConfigRecord>& record) const {
        tree.file("bin/TOVIK.EXE", ProgramFileBytes(ImageSize, record));
    }
    std::filesystem::path programFile() const { return tree.root() / "bin/TOVIK.EXE"; }
    std::string programBytes() const { return ReadText(programFile()); }

    // A path on drive C:, as the host names it.
    std::filesystem::path onC(const std::string& relative) const {
        return tree.root() / "c" / relative;
    }

    DosView view() const { return DosView(DriveTable({Drive{'C', tree.root() / "c", {}}}, 'C')); }

    TempTree tree;
};

} // namespace tovik::test
