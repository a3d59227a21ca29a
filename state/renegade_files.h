#pragma once

#include "state/scheme_colors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// Renegade's data and misc directories as RENEGADE.DAT stores them; file names are
// appended to them directly.
struct RenegadeDirs {
    std::string DataDir;
    std::string MiscDir;
    friend bool operator==(const RenegadeDirs&, const RenegadeDirs&) = default;
};

// RENEGADE.DAT holds the two directories as length-prefixed 40-character strings at its
// start; later Renegade releases keep them at bytes 275 and 316 instead.
inline constexpr std::size_t RenegadeDatMinimum = 82;
inline constexpr std::size_t RenegadeDatRead = 357; // enough for the later layout too
RenegadeDirs ParseRenegadeDirs(std::string_view renegadeDat);

// SCHEME.DAT: records of 231 bytes, a length-prefixed name and the colours of ^0 to ^9.
inline constexpr std::int64_t SchemeRecordSize = 231;
bool SchemeFileLengthValid(std::int64_t length);
std::int64_t SchemeCount(std::int64_t length);
std::int64_t SchemeRecordOffset(int schemeNumber);
std::string ParseSchemeName(std::string_view record);
SchemeColors ParseSchemeColors(std::string_view record);

// Where the action list lives: the data directory for Renegade 7-17 Beta and before, the
// misc directory otherwise.
std::string ChooseListDir(const RenegadeDirs& dirs, int renegadeVersion);

} // namespace tovik
