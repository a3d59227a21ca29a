#pragma once

#include "console/console.h"

#include <cstdint>
#include <span>

namespace tovik {

// A stored picture: a header of three little-endian words (width, height, length of the
// data) followed by `length` bytes of the crunched stream.
using StoredImage = std::span<const std::uint8_t>;

inline constexpr int ImageHeaderBytes = 6;

// Draws a crunched image straight into video memory, its top-left cell at byte `offset`.
// Neither the cursor nor the current colour changes.
void ShowCrunched(Console& console, StoredImage image, int offset);

StoredImage TitleImage();
StoredImage MenuImage();

} // namespace tovik
