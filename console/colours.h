#pragma once

namespace tovik {

// What went wrong, or would give something away, stands out in blinking light red.
inline constexpr int FailureColour = 28;

} // namespace tovik
