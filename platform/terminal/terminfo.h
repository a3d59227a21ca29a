#pragma once

#include "platform/screen/ansi_screen.h"
#include "platform/terminal/key_decoder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovik::terminfo {

// The loaded terminal entry's string capability `name`, or nullptr when it has none.
const char* capability(const char* name);

// A capability as it is sent: padding is for hardware terminals of the past, and nothing
// here waits for it.
std::string withoutPadding(const char* value);

// `code`, a capability's string, with its parameters filled in and without padding.
std::string expand(const std::string& code, int first, int second);

// The capability with its parameters filled in; empty when the terminal lacks it.
std::string parameterised(const char* name, int first, int second = 0);

// The capability as it is sent; empty when the terminal lacks it.
std::string plain(const char* name);

// One character's worth of a capability that has a plain and a counted form.
std::string oneCharacter(const char* plainName, const char* counted);

// What selects a cell attribute at `depth` on this terminal, from its normal state on.
std::string attributeCodes(std::uint8_t attr, ColourDepth depth);

// Moves the cursor `count` rows up; empty when the terminal cannot.
std::string cursorUp(int count);

// The terminal type TERM names; empty when it is unset.
std::string terminalType();

// Whether the entry's line-drawing set (acsc) draws with 7-bit characters, as the VT100's
// does. Some (TERM=ansi) map it to raw code page 437 bytes, which mean something else in
// the locale's character set; then the ASCII look-alikes are drawn instead.
bool sevenBitLineDrawing();

// Takes the keypad's application mode (ESC =) out of the loaded entry's smkx, which
// ncurses sends to have the keys sent as the entry lists them: the keypad then types digits
// with NumLock on and gives the editing keys with it off, as on a PC. The cursor keys' mode
// stays.
void keepKeypadNumeric();

// What SS3 P to S are on this terminal: F1 to F4 where the entry gives them so or gives no
// F1 at all, else the keypad's keys.
KeyDecoder::PfKeys pfKeysOfEntry();

// Why the terminal on `fd` cannot show the program, looked up in its entry before anything
// is sent to it; the entry is let go again.
std::optional<std::string> refusedTerminal(int fd);

} // namespace tovik::terminfo
