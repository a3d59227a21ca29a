/*
 * Spreads pattern and name into the same 11 blank-padded characters, so that the match is one
 * pass, place by place, without backtracking. Case is folded and "*" is turned into "?" while the
 * fields are filled, so the comparison knows only one wildcard.
 */
#include "platform/dos/dos_match.h"

#include "platform/dos/dos_name.h"

#include <array>

namespace tovik {
namespace {

constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtensionField = 3;

// A name as a directory entry holds it: 8 name and 3 extension characters, blank-padded.
using Fields = std::array<char, kNameField + kExtensionField>;

void fill(Fields& fields, std::size_t at, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) {
        if (i < text.size() && text[i] == '*') {
            for (; i < width; ++i) {
                fields[at + i] = '?';
            }
            return;
        }
        fields[at + i] = i < text.size() ? DosUpper(text[i]) : ' ';
    }
}

Fields fieldsOf(std::string_view text) {
    Fields fields{};
    if (text == "." || text == "..") {
        // Taken whole: split at its dot, "." would be eleven blanks, the same as an empty name.
        fill(fields, 0, fields.size(), text);
        return fields;
    }
    const auto dot = text.find('.');
    fill(fields, 0, kNameField, text.substr(0, dot));
    fill(fields, kNameField, kExtensionField,
         dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1));
    return fields;
}

} // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
    const Fields want = fieldsOf(pattern);
    const Fields have = fieldsOf(name);
    for (std::size_t i = 0; i < want.size(); ++i) {
        // A "?" accepts the padding too: "A?.TXT" matches "A.TXT", whose second place is a blank.
        if (want[i] != '?' && want[i] != have[i]) {
            return false;
        }
    }
    return true;
}

} // namespace tovik
