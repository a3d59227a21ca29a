/*
 * Turns the configuration record into its 126-byte image and back, field by field at fixed
 * offsets, so neither struct padding nor host byte order reaches the bytes. FromBytes and ToBytes
 * share those offsets and must change together. The path stays blank-padded in the record and is
 * trimmed only when asked for as text.
 */
#include "state/config_record.h"

#include <algorithm>
#include <cstring>

namespace tovik {
namespace {

// Exactly 13 characters with its blanks, because New copies it without a length check.
constexpr std::string_view NewSignature = "TOVIK 1.01   ";
constexpr std::string_view NewRenegadePath = "C:\\RENEGADE\\";

// 13 + 67 = 80, then two words, then 84 + 42 = 126: resizing a field moves the offsets behind it.
constexpr std::size_t SignatureAt = 0;
constexpr std::size_t PathAt = 13;
constexpr std::size_t VersionAt = 80;
constexpr std::size_t SchemeAt = 82;
constexpr std::size_t ReservedAt = 84;

std::int16_t readWord(std::string_view bytes, std::size_t at) {
    // Where char is signed, a byte from 0x80 up would otherwise sign-extend into the other half.
    const auto low = static_cast<std::uint8_t>(bytes[at]);
    const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

void writeWord(std::string& bytes, std::size_t at, std::int16_t value) {
    const auto word = static_cast<std::uint16_t>(value);
    bytes[at] = static_cast<char>(word & 0xFF);
    bytes[at + 1] = static_cast<char>(word >> 8);
}

} // namespace

ConfigRecord ConfigRecord::New() {
    ConfigRecord record;
    std::copy(NewSignature.begin(), NewSignature.end(), record.Signature.begin());
    record.SetRenegadePath(NewRenegadePath);
    record.RenegadeVersion = 0;
    record.SchemeNumber = 1;
    return record;
}

ConfigRecord ConfigRecord::FromBytes(std::string_view bytes) {
    ConfigRecord record;
    std::copy_n(bytes.begin() + SignatureAt, record.Signature.size(), record.Signature.begin());
    std::copy_n(bytes.begin() + PathAt, record.RenegadePath.size(), record.RenegadePath.begin());
    record.RenegadeVersion = readWord(bytes, VersionAt);
    record.SchemeNumber = readWord(bytes, SchemeAt);
    std::memcpy(record.Reserved.data(), bytes.data() + ReservedAt, record.Reserved.size());
    return record;
}

std::string ConfigRecord::ToBytes() const {
    std::string bytes(ConfigRecordSize, '\0');
    std::copy(Signature.begin(), Signature.end(), bytes.begin() + SignatureAt);
    std::copy(RenegadePath.begin(), RenegadePath.end(), bytes.begin() + PathAt);
    writeWord(bytes, VersionAt, RenegadeVersion);
    writeWord(bytes, SchemeAt, SchemeNumber);
    std::memcpy(bytes.data() + ReservedAt, Reserved.data(), Reserved.size());
    return bytes;
}

std::string ConfigRecord::RenegadePathText() const {
    std::string path(RenegadePath.begin(), RenegadePath.end());
    // An all-blank path gives npos, and npos + 1 wraps to 0, so the whole string is erased.
    path.erase(path.find_last_not_of(' ') + 1);
    return path;
}

void ConfigRecord::SetRenegadePath(std::string_view path) {
    // Blanks first, or a shorter path would keep the tail of the longer one it replaces.
    RenegadePath.fill(' ');
    std::copy_n(path.begin(), std::min(path.size(), RenegadePath.size()), RenegadePath.begin());
}

} // namespace tovik
