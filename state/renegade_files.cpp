/*
 * Takes directories, a scheme's name and its colours out of raw bytes the caller has read. Strings
 * go through lengthPrefixed, so short input gives empty or shortened results, not an error.
 * SchemeRecordOffset says where the record begins that the two scheme parsers then take from its
 * first byte.
 */
#include "state/renegade_files.h"

#include <algorithm>

namespace tovik {
namespace {

constexpr std::size_t DirField = 41; // length byte and 40 characters
constexpr std::size_t LaterDataAt = 275;
constexpr std::size_t LaterMiscAt = 316;
constexpr std::size_t LaterMinimum = LaterMiscAt + DirField;
constexpr std::size_t SchemeNameField = 31;
constexpr std::size_t SchemeColorsAt = 31;

std::string lengthPrefixed(std::string_view bytes, std::size_t at, std::size_t room) {
    if (at >= bytes.size()) {
        return {};
    }
    // The count byte is held to the field and to the bytes there are: a count of 200 in a
    // 40-character field yields 40 at most.
    const std::size_t length = static_cast<std::uint8_t>(bytes[at]);
    const std::size_t available = std::min(bytes.size() - at - 1, room);
    return std::string(bytes.substr(at + 1, std::min(length, available)));
}

// "C:\" at the start and "\" at the end.
bool looksLikeDirectory(std::string_view path) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || path.back() != '\\') {
        return false;
    }
    const char drive = path[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

} // namespace

RenegadeDirs ParseRenegadeDirs(std::string_view renegadeDat) {
    RenegadeDirs dirs{lengthPrefixed(renegadeDat, 0, 40),
                      lengthPrefixed(renegadeDat, DirField, 40)};
    // The data directory alone decides the layout. If neither place holds a plausible one, the
    // strings from the start are returned as they are.
    if (!looksLikeDirectory(dirs.DataDir) && renegadeDat.size() >= LaterMinimum) {
        RenegadeDirs later{lengthPrefixed(renegadeDat, LaterDataAt, 40),
                           lengthPrefixed(renegadeDat, LaterMiscAt, 40)};
        if (looksLikeDirectory(later.DataDir)) {
            return later;
        }
    }
    return dirs;
}

bool SchemeFileLengthValid(std::int64_t length) {
    // The first test turns away an empty file, which 0 % 231 == 0 would let through.
    return length >= SchemeRecordSize && length % SchemeRecordSize == 0;
}

std::int64_t SchemeCount(std::int64_t length) {
    return length / SchemeRecordSize;
}

std::int64_t SchemeRecordOffset(int schemeNumber) {
    // Scheme 3 begins at 231 * 2 = 462; 0 would give -231, so the number has to be checked
    // beforehand.
    return SchemeRecordSize * (static_cast<std::int64_t>(schemeNumber) - 1);
}

std::string ParseSchemeName(std::string_view record) {
    return lengthPrefixed(record, 0, SchemeNameField - 1);
}

SchemeColors ParseSchemeColors(std::string_view record) {
    SchemeColors colors;
    for (int k = 1; k <= 10; ++k) {
        const std::size_t at = SchemeColorsAt + static_cast<std::size_t>(k - 1);
        // Colour k is byte 30 + k; one past the end of a short record becomes 0.
        colors.Set(k, at < record.size() ? static_cast<std::uint8_t>(record[at]) : 0);
    }
    return colors;
}

std::string ChooseListDir(const RenegadeDirs& dirs, int renegadeVersion) {
    // Version 0, not yet chosen, takes the misc directory too.
    return renegadeVersion == 1 ? dirs.DataDir : dirs.MiscDir;
}

} // namespace tovik
