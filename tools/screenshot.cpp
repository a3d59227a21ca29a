// Plays a scripted session of TOVIK on the demo installation and writes the screen it
// ends on as an ANSI art file, for the README's pictures.
// Usage: tovik-screenshot DEMO_DIR WORK_DIR SCENARIO OUTPUT.ans
#include "platform/screen/ansi_screen.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "shell/run_program.h"
#include "state/config_record.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using tovik::DosKey;

constexpr std::size_t ImageSize = 1024;

DosKey key(char c) {
    return DosKey::character(static_cast<std::uint8_t>(c));
}

std::vector<DosKey> text(std::string_view typed) {
    std::vector<DosKey> keys;
    for (const char c : typed) {
        keys.push_back(key(c));
    }
    return keys;
}

std::vector<DosKey> join(std::initializer_list<std::vector<DosKey>> parts) {
    std::vector<DosKey> keys;
    for (const auto& part : parts) {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

const DosKey Enter = key('\r');

// The keys of each picture, from the main menu on.
const std::map<std::string, std::vector<DosKey>> Scenarios = {
    {"menu", {}},
    {"editor", join({text("c"),
                     text("BOOP"),
                     {Enter},
                     text("^3You boop ^4%R^3 on the nose! ^5*boop*"),
                     {Enter},
                     text("^4%S^3 boops ^4%R^3 on the nose."),
                     {DosKey::extended(tovik::scan::Up)},
                     {DosKey::extended(tovik::scan::End)}})},
    {"setup", text("s")},
    {"view", join({text("l"), text("TICKLE"), {Enter}})},
};

// A program file that is a DOS executable with Setup's record for the demo behind it.
void writeProgramFile(const fs::path& path) {
    std::string bytes(ImageSize, '\x90');
    bytes.replace(0, 6, std::string{'M', 'Z', 0, 0, static_cast<char>(ImageSize / 512), 0});
    tovik::ConfigRecord record = tovik::ConfigRecord::New();
    record.RenegadeVersion = 2;
    bytes += record.ToBytes();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || !Scenarios.contains(argv[3])) {
        std::fprintf(stderr,
                     "usage: tovik-screenshot DEMO_DIR WORK_DIR menu|editor|setup|view OUT\n");
        return 2;
    }
    const fs::path work = argv[2];
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(argv[1]) / "RENEGADE", work / "RENEGADE", fs::copy_options::recursive);
    writeProgramFile(work / "TOVIK.EXE");

    tovik::ScriptTerminal terminal;
    terminal.addKeys(Scenarios.at(argv[3]));
    tovik::Console console(terminal);
    tovik::DriveTable drives({tovik::Drive{'C', fs::canonical(work), {}}}, 'C');
    tovik::Program program(console, tovik::DosView(drives), (work / "TOVIK.EXE").string());
    try {
        tovik::RunProgram(program);
    } catch (const tovik::SessionEnded&) {
        // The script has run out: the screen is the picture.
    }
    std::ofstream(argv[4], std::ios::binary | std::ios::trunc) << tovik::AnsiArt(console.screen());
    return 0;
}
