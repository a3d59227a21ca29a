/*
 * Cleans name lines for comparison and text lines for writing. AppendStorableLine copies a line
 * whole when IsStorableLine accepts it and otherwise filters it by the same rules, so the two must
 * change together.
 */
#include "store/action_list.h"

#include "platform/dos/dos_name.h"

#include <algorithm>

namespace tovik {

std::string_view UnpaddedName(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string CanonicalName(std::string_view line) {
    return DosUpper(UnpaddedName(line));
}

bool IsStorableLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n') {
        return false;
    }
    for (auto cr = line.find('\r'); cr != std::string_view::npos; cr = line.find('\r', cr + 1)) {
        if (cr == 0 || line[cr - 1] != '\n') {
            return false;
        }
    }
    return true;
}

void AppendStorableLine(std::string& out, std::string_view line) {
    if (IsStorableLine(line)) {
        out += line; // nearly every line
        return;
    }
    // Marks where this line begins, so a line feed ending earlier text neither justifies a leading
    // CR nor gets trimmed below.
    const std::size_t start = out.size();
    for (const char c : line) {
        // Of two CRs after a line feed, the first stays and the second goes.
        if (c != '\r' || (out.size() > start && out.back() == '\n')) {
            out += c;
        }
    }
    while (out.size() > start && out.back() == '\n') {
        out.pop_back();
    }
}

std::string StorableLine(std::string_view line) {
    std::string storable;
    AppendStorableLine(storable, line);
    return storable;
}

bool HasForbiddenNameChar(std::string_view line) {
    // One pass over the line; find_first_of searches the four characters for every byte.
    static_assert(ForbiddenNameChars == " ^%|");
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '^' || c == '%' || c == '|'; });
}

bool IsValidName(std::string_view name) {
    // Padding fails just as inner blanks do, so a raw name line has to be stripped first.
    return !name.empty() && name.size() <= MaxNameLength && !HasForbiddenNameChar(name);
}

} // namespace tovik
