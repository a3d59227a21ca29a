/*
 * Passes ASCII bytes through and decodes the rest with mbrtowc, under the current C locale, before
 * the code page lookup.
 */
#include "platform/files/host_text.h"

#include "platform/screen/cp437.h"

#include <cwchar>

namespace tovik {

std::string HostTextToCp437(std::string_view text) {
    std::string out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte)); // ASCII in every locale the host uses
            ++i;
            continue;
        }
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        // Zero counts as failure too: advancing by it would loop forever.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) ||
            used == 0) {
            state = std::mbstate_t{};
            out.push_back('?');
            ++i;
            continue;
        }
        const auto glyph = unicodeToCp437(static_cast<char32_t>(wide));
        out.push_back(glyph ? static_cast<char>(*glyph) : '?');
        i += used;
    }
    return out;
}

} // namespace tovik
