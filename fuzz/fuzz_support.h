#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace tovik::fuzz {

// A property the code under test promises; breaking it is a finding like a crash.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Takes values off the front of the input; past the end everything reads as zero.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t word() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::string text(std::size_t length) {
        length = std::min(length, left());
        std::string out(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return out;
    }
    std::string rest() { return text(left()); }
    std::size_t left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// One scratch directory for the whole run, canonical, removed when the process ends.
class ScratchDir {
public:
    static const std::filesystem::path& Get() {
        static ScratchDir dir;
        return dir.root_;
    }

    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    ScratchDir() {
        std::string pattern = "/tmp/tovik-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        root_ = std::filesystem::canonical(pattern);
    }

    std::filesystem::path root_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "scratch file written");
}

} // namespace tovik::fuzz
