#pragma once

#include <string_view>

namespace tovik {

// Whether a directory entry's name matches a find-first pattern as DOS matches them: name
// and extension are blank-padded fields of 8 and 3 characters, "?" matches any character
// of its field (the padding too), "*" fills the rest of its field with "?", and a name
// without a dot has a blank extension. Case does not count. "." and ".." are names of
// their own ("*.*" and "*" match them).
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

} // namespace tovik
