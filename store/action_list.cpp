#include "store/action_list.h"

namespace tovik {

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string CanonicalName(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return UpperCase(line.substr(first, line.find_last_not_of(' ') - first + 1));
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
