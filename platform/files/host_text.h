#pragma once

#include <string>
#include <string_view>

namespace tovik {

// Text of the host (a path, a system error) in the locale's character set, as code page
// 437 bytes for the screen: each character as its glyph where the code page has one, else
// "?". A byte that is no character of the locale is "?" too.
std::string HostTextToCp437(std::string_view text);

} // namespace tovik
