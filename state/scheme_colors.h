#pragma once

#include "console/console.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovik {

// The colours of the chosen scheme, numbered 1 to 10: text attributes (bits 0-3 foreground,
// 4-6 background, 7 blink). The action-line code ^d uses number d + 1.
class SchemeColors {
public:
    static constexpr int Count = 10;

    constexpr SchemeColors() = default;
    constexpr explicit SchemeColors(const std::array<std::uint8_t, Count>& attributes)
        : attributes_(attributes) {}

    // `number` is 1 to 10.
    constexpr std::uint8_t operator()(int number) const { return attributes_[index(number)]; }
    constexpr void Set(int number, std::uint8_t attribute) {
        attributes_[index(number)] = attribute;
    }

    friend constexpr bool operator==(const SchemeColors&, const SchemeColors&) = default;

private:
    static constexpr std::size_t index(int number) { return static_cast<std::size_t>(number - 1); }

    std::array<std::uint8_t, Count> attributes_{};
};

// Makes the console colour reproduce `attribute` exactly; the console keeps blink in bit 4
// of the foreground.
inline void SetAttribute(Console& console, std::uint8_t attribute) {
    console.setColor(attrForeground(attribute) + (attrBlink(attribute) ? 16 : 0),
                     attrBackground(attribute));
}

} // namespace tovik
