/*
 * Works out which drive a path means, looks it up in the DOS view's mapping and words the advice
 * by whether it is mapped.
 */
#include "shell/drive_advice.h"

namespace tovik {

std::string DriveAdvice(const DosView& dos, std::string_view renegadePath,
                        std::optional<std::string_view> source) {
    // Clearing bit 0x20 turns a lower-case letter into upper case, 'c' (0x63) into 'C' (0x43); a
    // path without a colon second falls to the current drive.
    const char letter = renegadePath.size() >= 2 && renegadePath[1] == ':'
                            ? static_cast<char>(renegadePath[0] & ~0x20)
                            : dos.drives().currentDrive();
    const std::string drive = std::string(1, letter) + ":";
    const Drive* mapped = dos.drives().find(letter);
    if (!mapped) {
        return "Drive " + drive + " is not mapped: set TOVIK_DRIVES as DOSBox mounts it, e.g. " +
               "TOVIK_DRIVES='" + std::string(1, letter) + "=/home/sysop/dosbox'.";
    }
    // No source is tested first, since the later cases dereference it.
    const std::string from = !source           ? std::string()
                             : source->empty() ? std::string(" (the directory TOVIK started in)")
                                               : " (" + std::string(*source) + ")";
    return drive + " is " + mapped->hostDir.string() + from +
           ": start TOVIK in the directory DOSBox mounts as " + drive +
           " or set TOVIK_DRIVES as DOSBox mounts it.";
}

} // namespace tovik
