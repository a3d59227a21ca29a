#include "store/action_list.h"

#include "platform/dos_name.h"

namespace tovik {

std::string CanonicalName(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return DosUpper(line.substr(first, line.find_last_not_of(' ') - first + 1));
}

std::string StorableLine(std::string_view line) {
    std::string storable;
    storable.reserve(line.size());
    for (const char c : line) {
        if (c != '\r' || (!storable.empty() && storable.back() == '\n')) {
            storable += c;
        }
    }
    while (!storable.empty() && storable.back() == '\n') {
        storable.pop_back();
    }
    return storable;
}

bool IsValidName(std::string_view name) {
    return !name.empty() && name.size() <= MaxNameLength &&
           name.find_first_of(ForbiddenNameChars) == std::string_view::npos;
}

} // namespace tovik
