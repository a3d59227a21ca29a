#include "shell/program_file.h"

#include "platform/files/replace_file.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace tovik {
namespace {

// Little-endian fields of a file. Bytes past its end read as 0, so that a damaged header
// can point anywhere without a read out of bounds.
class Fields {
public:
    virtual ~Fields() = default;
    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t field(std::uint64_t offset, std::size_t width) = 0;
};

std::uint64_t littleEndian(std::string_view bytes, std::uint64_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        const std::uint64_t at = offset + i;
        const auto byte = at < bytes.size() && at >= offset
                              ? static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(at)])
                              : 0;
        value = (value << 8) | byte;
    }
    return value;
}

class BytesFields final : public Fields {
public:
    explicit BytesFields(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::uint64_t field(std::uint64_t offset, std::size_t width) override {
        return littleEndian(bytes_, offset, width);
    }

private:
    std::string_view bytes_;
};

// Reads the file in blocks as fields are asked for: the headers of a program file are a
// few kilobytes of a file of megabytes.
class FileFields final : public Fields {
public:
    FileFields(HostFile& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::uint64_t field(std::uint64_t offset, std::size_t width) override {
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;) {
            value = (value << 8) | byte(offset + i);
        }
        return value;
    }
    const std::optional<IoError>& failure() const { return failure_; }

private:
    static constexpr std::uint64_t BlockSize = 4096;

    std::uint8_t byte(std::uint64_t at) {
        if (at >= size_ || failure_) {
            return 0;
        }
        const std::uint64_t start = at / BlockSize * BlockSize;
        if (!block_ || blockStart_ != start) {
            IoError error;
            std::string bytes;
            if (!file_.readAt(start, BlockSize, bytes, error)) {
                failure_ = error;
                return 0;
            }
            block_ = std::move(bytes);
            blockStart_ = start;
        }
        const std::uint64_t index = at - blockStart_;
        return index < block_->size() ? static_cast<std::uint8_t>((*block_)[index]) : 0;
    }

    HostFile& file_;
    std::uint64_t size_;
    std::optional<std::string> block_;
    std::uint64_t blockStart_ = 0;
    std::optional<IoError> failure_;
};

std::int64_t mzImageSize(Fields& file) {
    const auto lastPage = static_cast<std::int64_t>(file.field(2, 2));
    const auto pages = static_cast<std::int64_t>(file.field(4, 2));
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

std::optional<std::int64_t> elfImageSize(Fields& file) {
    if (file.size() < 0x40 || file.field(5, 1) != 1) {
        return std::nullopt; // too short, or not little-endian
    }
    const ElfLayout& l = file.field(4, 1) == 2 ? Elf64 : Elf32;
    const auto at = [&](std::uint64_t offset, std::size_t width) {
        return file.field(offset, width);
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
            const std::uint64_t entry = phoff + i * phentsize;
            end = std::max(end, at(entry + l.pOffset, l.word) + at(entry + l.pFilesz, l.word));
        }
    }
    if (within(shoff, shnum * shentsize)) {
        for (std::uint64_t i = 0; i < shnum; ++i) {
            const std::uint64_t entry = shoff + i * shentsize;
            if (at(entry + l.shType, 4) != SectionWithoutBytes) {
                end = std::max(end, at(entry + l.shOffset, l.word) + at(entry + l.shSize, l.word));
            }
        }
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(end, INT64_MAX));
}

constexpr std::uint64_t MzMagic = 0x5A4D;      // "MZ"
constexpr std::uint64_t PeMagic = 0x00004550;  // "PE\0\0"
constexpr std::uint64_t ElfMagic = 0x464C457F; // "\x7fELF"

// A Windows program: its DOS stub's header points to the PE header, whose sections, COFF
// symbols and signature lie in the file; what follows them is no part of the program.
std::optional<std::int64_t> peImageSize(Fields& file) {
    const std::uint64_t pe = file.field(0x3C, 4);
    const std::uint64_t sections = file.field(pe + 6, 2);
    const std::uint64_t symbols = file.field(pe + 12, 4);
    const std::uint64_t symbolCount = file.field(pe + 16, 4);
    const std::uint64_t optionalSize = file.field(pe + 20, 2);
    const std::uint64_t optional = pe + 24;
    const std::uint64_t table = optional + optionalSize;
    std::uint64_t end = table + sections * 40;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint64_t entry = table + i * 40;
        end = std::max(end, file.field(entry + 20, 4) + file.field(entry + 16, 4));
    }
    if (symbols != 0) {
        // The symbols, then the string table, which begins with its own length.
        const std::uint64_t strings = symbols + symbolCount * 18;
        end = std::max(end, strings + std::max<std::uint64_t>(4, file.field(strings, 4)));
    }
    // The signature (the security directory, the fifth of the data directories) is the
    // one directory given as a file offset; PE32 and PE32+ put the directories apart.
    const bool pe32Plus = file.field(optional, 2) == 0x20B;
    const std::uint64_t security = optional + (pe32Plus ? 112 : 96) + 4 * 8;
    if (optionalSize >= (pe32Plus ? 112u : 96u) + 5 * 8) {
        end = std::max(end, file.field(security, 4) + file.field(security + 4, 4));
    }
    return static_cast<std::int64_t>(std::min<std::uint64_t>(end, INT64_MAX));
}

std::optional<std::int64_t> imageSize(Fields& file) {
    if (file.size() >= 0x40 && file.field(0, 2) == MzMagic &&
        file.field(file.field(0x3C, 4), 4) == PeMagic) {
        return peImageSize(file);
    }
    if (file.size() >= 6 && file.field(0, 2) == MzMagic) {
        return mzImageSize(file);
    }
    if (file.size() >= 4 && file.field(0, 4) == ElfMagic) {
        return elfImageSize(file);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> ImageSizeOf(std::string_view file) {
    BytesFields fields(file);
    return imageSize(fields);
}

std::optional<ProgramFileInfo> ReadProgramFile(const std::string& path, IoError& error) {
    auto file = HostFile::open(path, HostFile::Mode::Read, error);
    const auto size = file ? file->size(error) : std::nullopt;
    if (!size) {
        return std::nullopt;
    }
    // Only the headers and the record are read, not the image itself.
    FileFields fields(*file, *size);
    const auto image = imageSize(fields);
    if (fields.failure()) {
        error = *fields.failure();
        return std::nullopt;
    }
    ProgramFileInfo info;
    const auto length = static_cast<std::int64_t>(*size);
    if (!image) {
        info.State = RecordState::Corrupt;
        return info;
    }
    info.ImageSize = *image;
    const auto recordSize = static_cast<std::int64_t>(ConfigRecordSize);
    if (length == info.ImageSize) {
        info.State = RecordState::Absent;
    } else if (length < info.ImageSize) {
        info.State = RecordState::Corrupt;
    } else if (length != info.ImageSize + recordSize) {
        info.State = RecordState::Invalid;
    } else {
        std::string record;
        if (!file->readAt(static_cast<std::uint64_t>(info.ImageSize), ConfigRecordSize, record,
                          error)) {
            return std::nullopt;
        }
        if (record.size() != ConfigRecordSize) {
            error = IoError::Of(IoFault::Damaged, "read", path);
            return std::nullopt;
        }
        info.State = RecordState::Present;
        info.Record = ConfigRecord::FromBytes(record);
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
        error = IoError::Of(IoFault::Damaged, "read", path);
        return false;
    }
    const unsigned permissions = current->permissions();
    current->close(error);
    const auto owner = hostaccess::OwnerOf(path, error);
    if (!owner) {
        return false;
    }
    // A running program file cannot be opened for writing on Linux, and writing in place
    // could leave half a record: a new file replaces the old one, with its owner and mode.
    return ReplaceFile(path, path + ".new", *image + record.ToBytes(),
                       {.permissions = permissions, .owner = owner}, error);
}

} // namespace tovik
