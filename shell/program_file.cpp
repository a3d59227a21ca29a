#include "shell/program_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace tovik {
namespace {

std::uint64_t readLittle(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

std::int64_t mzImageSize(std::string_view file) {
    const auto lastPage = static_cast<std::int64_t>(readLittle(file, 2, 2));
    const auto pages = static_cast<std::int64_t>(readLittle(file, 4, 2));
    // A last page of 0 bytes stands for a full one.
    return (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
}

// Field offsets of the 32- and 64-bit ELF layouts.
struct ElfLayout {
    std::size_t word; // 4 or 8
    std::size_t phoff, shoff, ehsize, phentsize, phnum, shentsize, shnum;
    std::size_t pOffset, pFilesz;         // in a program header
    std::size_t shType, shOffset, shSize; // in a section header
};
constexpr ElfLayout Elf32{4, 0x1C, 0x20, 0x28, 0x2A, 0x2C, 0x2E, 0x30, 0x04, 0x10, 4, 0x10, 0x14};
constexpr ElfLayout Elf64{8, 0x20, 0x28, 0x34, 0x36, 0x38, 0x3A, 0x3C, 0x08, 0x20, 4, 0x18, 0x20};
constexpr std::uint64_t SectionWithoutBytes = 8; // SHT_NOBITS

std::optional<std::int64_t> elfImageSize(std::string_view file) {
    if (file.size() < 0x40 || file[5] != 1) {
        return std::nullopt; // too short, or not little-endian
    }
    const ElfLayout& l = file[4] == 2 ? Elf64 : Elf32;
    const auto at = [&](std::size_t offset, std::size_t width) {
        return readLittle(file, offset, width);
    };
    const std::uint64_t phoff = at(l.phoff, l.word);
    const std::uint64_t shoff = at(l.shoff, l.word);
    const std::uint64_t phentsize = at(l.phentsize, 2);
    const std::uint64_t phnum = at(l.phnum, 2);
    const std::uint64_t shentsize = at(l.shentsize, 2);
    const std::uint64_t shnum = at(l.shnum, 2);
    std::uint64_t end = at(l.ehsize, 2);
    end = std::max(end, phoff + phnum * phentsize);
    end = std::max(end, shoff + shnum * shentsize);
    const auto within = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    if (within(phoff, phnum * phentsize)) {
        for (std::uint64_t i = 0; i < phnum; ++i) {
            const std::size_t entry = phoff + i * phentsize;
            end = std::max(end, at(entry + l.pOffset, l.word) + at(entry + l.pFilesz, l.word));
        }
    }
    if (within(shoff, shnum * shentsize)) {
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const std::size_t entry = shoff + i * shentsize;
            if (at(entry + l.shType, 4) != SectionWithoutBytes) {
                end = std::max(end, at(entry + l.shOffset, l.word) + at(entry + l.shSize, l.word));
            }
        }
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(end, INT64_MAX));
}

} // namespace

std::optional<std::int64_t> ImageSizeOf(std::string_view file) {
    if (file.size() >= 6 && file.substr(0, 2) == "MZ") {
        return mzImageSize(file);
    }
    if (file.size() >= 4 && file.substr(0, 4) == "\x7f"
                                                 "ELF") {
        return elfImageSize(file);
    }
    return std::nullopt;
}

std::optional<ProgramFileInfo> ReadProgramFile(const std::string& path, IoError& error) {
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    if (!file) {
        return std::nullopt;
    }
    const auto bytes = file->readAll(error);
    if (!bytes) {
        return std::nullopt;
    }
    ProgramFileInfo info;
    const auto imageSize = ImageSizeOf(*bytes);
    const auto length = static_cast<std::int64_t>(bytes->size());
    if (!imageSize) {
        info.State = RecordState::Corrupt;
        return info;
    }
    info.ImageSize = *imageSize;
    const auto recordSize = static_cast<std::int64_t>(ConfigRecordSize);
    if (length == info.ImageSize) {
        info.State = RecordState::Absent;
    } else if (length < info.ImageSize) {
        info.State = RecordState::Corrupt;
    } else if (length != info.ImageSize + recordSize) {
        info.State = RecordState::Invalid;
    } else {
        info.State = RecordState::Present;
        info.Record = ConfigRecord::FromBytes(
            std::string_view(*bytes).substr(static_cast<std::size_t>(info.ImageSize)));
    }
    return info;
}

bool WriteConfigRecord(const std::string& path, std::int64_t imageSize, const ConfigRecord& record,
                       IoError& error) {
    auto current = HostFile::open(path, HostFile::Mode::Read, error);
    if (!current) {
        return false;
    }
    auto image = current->read(static_cast<std::size_t>(imageSize), error);
    if (!image) {
        return false;
    }
    if (static_cast<std::int64_t>(image->size()) != imageSize) {
        error = IoError{"read", path, EIO};
        return false;
    }
    const unsigned permissions = current->permissions();
    current->close(error);

    // A running program file cannot be opened for writing on Linux, and writing in place
    // could leave half a record: write a new file and rename it over the old one.
    const std::string next = path + ".new";
    auto out = HostFile::open(next, HostFile::Mode::Create, error, permissions);
    if (!out) {
        return false;
    }
    IoError ignored;
    const bool written = out->setPermissions(permissions, error) && out->write(*image, error) &&
                         out->write(record.ToBytes(), error) && out->flush(error) &&
                         out->close(error);
    if (!written) {
        out.reset();
        hostfs::Remove(next, ignored);
        return false;
    }
    if (!hostfs::Rename(next, path, error)) {
        hostfs::Remove(next, ignored);
        return false;
    }
    return hostfs::SyncDirectoryOf(path, error);
}

} // namespace tovik
