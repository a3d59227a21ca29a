#include "platform/files/host_text.h"
#include "platform/screen/cp437.h"

namespace tovik {
namespace {

// One UTF-8 character at `text[i]`: its code point and length, or none for a byte that
// starts no character (a stray continuation, an overlong form, a surrogate, one cut short).
bool decode(std::string_view text, std::size_t i, char32_t& ch, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) {
        return false;
    }
    ch = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    return ch >= Least[length] && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
}

} // namespace

// The host's texts are UTF-8 on Windows whatever the console's code page: the program takes
// them from the system in UTF-16 and converts them so.
std::string HostTextToCp437(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        char32_t ch = 0;
        std::size_t length = 0;
        if (!decode(text, i, ch, length)) {
            out.push_back('?');
            ++i;
            continue;
        }
        const auto glyph = unicodeToCp437(ch);
        out.push_back(glyph ? static_cast<char>(*glyph) : '?');
        i += length;
    }
    return out;
}

} // namespace tovik
