/*
 * Tests characters and names against DOS's 8.3 rules and folds the case of ASCII letters without
 * asking the locale. IsDosNameChar is the one test of a character, for whole names here and for
 * paths in QualifyPath.
 */
#include "platform/dos/dos_name.h"

namespace tovik {
namespace {

// The path separator, the dot and the wildcards have meanings of their own.
constexpr std::string_view kRefused = "|+,/:;<=>[]\x7f\\.*?";

// An empty field is refused, so "NAME." and ".TXT" are no names.
bool isFieldOf(std::string_view field, std::size_t maxLength) {
    if (field.empty() || field.size() > maxLength) {
        return false;
    }
    for (const char c : field) {
        if (!IsDosNameChar(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsDosNameChar(char c) {
    // The cast makes bytes from 0x80 up compare as 128 to 255 whether or not char is signed.
    const auto code = static_cast<unsigned char>(c);
    return code > 0x20 && code < 0x80 && kRefused.find(c) == std::string_view::npos;
}

bool IsDosName(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) {
        return isFieldOf(name, 8);
    }
    // Any further dot falls into the extension, where it is a refused character: "A.B.C" fails on
    // "B.C".
    return isFieldOf(name.substr(0, dot), 8) && isFieldOf(name.substr(dot + 1), 3);
}

char DosUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string DosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = DosUpper(c);
    }
    return upper;
}

// Only `text` is folded, so a lower-case letter in `upper` matches nothing.
bool IsDosUpperOf(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (DosUpper(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

} // namespace tovik
