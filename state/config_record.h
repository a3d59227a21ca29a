#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovik {

inline constexpr std::size_t ConfigRecordSize = 126;

// The configuration kept behind the program file's image, little-endian.
struct ConfigRecord {
    std::array<char, 13> Signature{};
    std::array<char, 67> RenegadePath{};
    std::int16_t RenegadeVersion =
        0; // 0 not chosen, 1 "7-17 Beta and before", 2 "12-25 Exp and later"
    std::int16_t SchemeNumber = 1;
    std::array<std::uint8_t, 42> Reserved{};

    // The values of a record made for a program file that has none yet.
    static ConfigRecord New();
    static ConfigRecord FromBytes(std::string_view bytes); // exactly ConfigRecordSize bytes
    std::string ToBytes() const;

    // `RenegadePath` without its trailing blanks.
    std::string RenegadePathText() const;
    // Blank-padded to 67 characters, or cut to the first 67.
    void SetRenegadePath(std::string_view path);

    friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

} // namespace tovik
