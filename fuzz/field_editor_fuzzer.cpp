// The field editor under random key scripts: options, sizes, the starting text and cursor,
// and the keys all come from the input. The field is re-entered after each exit, as forms
// do, until the keys run out.
#include "console/exit_codes.h"
#include "console/field_editor.h"
#include "fuzz_support.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"

#include <vector>

namespace {

using tovik::fuzz::Require;

constexpr std::uint8_t ExtendedMark = 0; // the next byte is a scan code

std::string Options(tovik::fuzz::Bytes& in) {
    const std::uint8_t flags = in.byte();
    const std::uint8_t more = in.byte();
    std::string options;
    const auto add = [&options](std::string_view element) {
        options += options.empty() ? "" : ";";
        options += element;
    };
    if (flags & 0x01) {
        add("T");
    }
    if (flags & 0x02) {
        add((flags & 0x04) ? "u" : "U");
    }
    if (flags & 0x08) {
        add((flags & 0x10) ? "e" : "E");
    }
    if (flags & 0x20) {
        add((more & 0x01) ? "s" : "S");
    }
    if (flags & 0x40) {
        add("I");
    }
    if (flags & 0x80) {
        add("P");
    }
    if (more & 0x02) {
        // A character set: allowed or refused, taken from the input as it is.
        options += options.empty() ? "" : ";";
        options += (more & 0x04) ? '+' : '-';
        options += in.text((more >> 3) % 8);
    } else if (more & 0x04) {
        add(in.text((more >> 3) % 4)); // letters the editor may not know
    }
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tovik::fuzz::Bytes in(data, size);
    tovik::FieldEditorParams field;
    field.options = Options(in);
    field.row = in.byte() % tovik::ScreenRows + 1;
    field.column = in.byte() % tovik::ScreenCols + 1;
    field.maxLength = in.byte();
    field.width = in.byte() % tovik::ScreenCols + 1;
    // Cursor values a caller may hand over, wrong ones included.
    field.cursorCol = static_cast<std::int8_t>(in.byte());
    field.firstVisible = static_cast<std::int8_t>(in.byte());
    const std::uint8_t colours = in.byte();
    field.frameFg = colours & 0x0F;
    field.textFg = colours >> 4;
    field.text = in.text(in.byte() % 64);
    field.escapeText = in.text(in.byte() % 16);

    std::vector<tovik::DosKey> keys;
    while (in.left() > 0) {
        const std::uint8_t b = in.byte();
        keys.push_back(b == ExtendedMark ? tovik::DosKey::extended(in.byte())
                                         : tovik::DosKey::character(b));
    }
    tovik::ScriptTerminal terminal;
    tovik::Console console(terminal);
    terminal.addKeys(keys);

    try {
        for (int call = 0; call <= static_cast<int>(keys.size()); ++call) {
            const std::size_t before = terminal.keysLeft();
            tovik::FieldEditor(console, field);
            Require(field.cursorCol >= 1 && field.cursorCol <= field.width + 1,
                    "cursor column inside the window");
            Require(field.firstVisible >= 1, "first visible position from 1");
            // Show-only fields read no key and leave the text alone; one call is all they get.
            if (terminal.keysLeft() == before) {
                break;
            }
            if (field.exitCode != tovik::exitcode::Esc) {
                Require(static_cast<int>(field.text.size()) <= field.maxLength,
                        "text within its maximum length");
            }
        }
    } catch (const tovik::SessionEnded&) {
        // The key script ran out inside the editor.
    }
    return 0;
}
