#include "console/program_version.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_exe_path.h"
#include "platform/dos/drive_sources.h"
#include "platform/files/file_access.h"
#include "platform/files/standard_streams.h"
#include "platform/terminal/open_terminal.h"
#include "shell/check_list.h"
#include "shell/config_save.h"
#include "shell/run_program.h"
#include "shell/user_record.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The package's build knows where the package puts the program file, never to write it.
#ifdef TOVIK_PACKAGED_PATH
constexpr std::string_view PackagedPath = TOVIK_PACKAGED_PATH;
#else
constexpr std::string_view PackagedPath;
#endif

constexpr std::string_view Usage =
    "Usage: tovik [--]\n"
    "       tovik check [--] [FILE...]\n"
    "       tovik --help | -h\n"
    "       tovik --version\n"
    "\n"
    "TOVIK maintains ACTIONS.LST, the teleconference action list of a Renegade BBS:\n"
    "view, create, edit, delete and sort actions, and write the printable ACTIONS.ASC.\n"
    "Without arguments it runs full-screen in a terminal of at least 80x25.\n"
    "-- ends the options: what follows is never taken for one.\n"
    "\n"
    "Setup (key S) keeps the configuration at the end of the program file when you\n"
    "may write that file; only a program file that cannot hold it (read-only, another\n"
    "user's, the packaged one) keeps it in $XDG_CONFIG_HOME/tovik/config (by default\n"
    "~/.config/tovik/config).\n"
    "To start over, delete that file, or copy the program over a configured copy.\n"
    "\n"
    "tovik check reads each FILE in turn (- for standard input; without FILE, the list\n"
    "of the board the configuration points to) and prints FILE:LINE: NAME: what [tag]\n"
    "for everything start-up would report or correct and for what Renegade's\n"
    "teleconference shows callers otherwise than previewed ([secret] where a line gives\n"
    "a password away), then a summary for each file.\n"
    "Exit status, the worst of the files: 0: clean, 1: findings, 2: not readable.\n"
    "A report that could not be written to standard output is said on standard error,\n"
    "with status 1 (2 if a list was not readable).\n"
    "It writes no file and leaves the screen alone.\n"
    "\n"
    "TOVIK_DRIVES maps DOS drive letters to host directories as DOSBox mounts them,\n"
    "for example\n"
    "  TOVIK_DRIVES='C=/home/sysop/dosbox;D=/srv/bbs'\n"
    "Without it: the mapping Setup last found the board through for this program\n"
    "file (PROGRAM.drives beside a copy that keeps its own record, otherwise\n"
    "~/.config/tovik/drives), else the 'mount X path' lines of [autoexec] in\n"
    "the first of ~/.dosbox/dosbox-*.conf, $XDG_CONFIG_HOME/dosbox/dosbox-*.conf\n"
    "that has any, else drive C: is the directory TOVIK is started in.\n"
    "DOSBox shows files TOVIK made while it runs (ACTIONS.ASC) only after RESCAN.\n"
    "\n"
    "--help and --version say a failed write to standard output on standard error,\n"
    "with status 1.\n"
    "See the manual page tovik(1).\n";

// An answer on stdout; one that does not reach it (a full disk, a closed pipe) is an error.
int answer(std::string_view text) {
    tovik::IoError error;
    if (!tovik::standard::Out(text, error) || !tovik::standard::FlushOut(error)) {
        tovik::standard::Err("tovik: cannot write to standard output: " + error.reason() + "\n");
        return 1;
    }
    return 0;
}

// Conventional flags answer on stdout and touch neither the screen nor a file.
int answerFlags(int argc, char** argv) {
    const std::string_view flag = argv[1];
    if (argc == 2 && (flag == "--help" || flag == "-h")) {
        return answer(Usage);
    }
    if (argc == 2 && flag == "--version") {
        return answer("TOVIK " + std::string(tovik::ProgramVersion) + "\n");
    }
    // The first argument that is not the one flag allowed.
    const bool known = flag == "--help" || flag == "-h" || flag == "--version";
    std::fprintf(stderr, "tovik: unknown argument '%s'; try 'tovik --help'\n", argv[known ? 2 : 1]);
    return 2;
}

// The per-user file of the remembered drive mappings; empty when none can be named.
std::string rememberedDrivesPath() {
    std::string problem;
    const auto dir = tovik::hostaccess::UserConfigDir(problem);
    return dir ? *dir + "/" + std::string(tovik::RememberedDrivesName) : std::string();
}

// The drive mapping of this run, for the program file at `programPath` (canonical).
tovik::LoadedDrives loadDrives(const std::string& programPath) {
    return tovik::LoadDrives(programPath, rememberedDrivesPath());
}

// `tovik check [--] [FILE]...`: a report on stdout, nothing on the screen, no file written.
int check(int argc, char** argv) {
    if (argc == 3 && (std::string_view(argv[2]) == "--help" || std::string_view(argv[2]) == "-h")) {
        return answer(Usage);
    }
    int first = 2;
    if (argc > 2 && std::string_view(argv[2]) == "--") {
        first = 3; // what follows are lists, even those named like options
    }
    tovik::IoError writeError;
    const tovik::CheckOutput output{
        .out = [&](std::string_view text) { return tovik::standard::Out(text, writeError); },
        .err = [](std::string_view text) { tovik::standard::Err(text); }};
    int worst = 0;
    bool written = true;
    if (argc == first) {
        const std::string programPath = tovik::ExePath().string();
        auto drives = loadDrives(programPath).result;
        if (!drives.table) {
            tovik::standard::Err("tovik: " + drives.error + "\n");
            return 2;
        }
        // The per-user record only for a program file that cannot hold its own, as at start.
        const std::string packaged =
            PackagedPath.empty() ? std::string() : tovik::CanonicalPath(PackagedPath);
        std::string problem;
        const auto dir = tovik::WhyProgramFileFixed(programPath, packaged)
                             ? tovik::hostaccess::UserConfigDir(problem)
                             : std::nullopt;
        const tovik::CheckEnd end = tovik::CheckBoardList(
            tovik::DosView(std::move(*drives.table)), programPath,
            dir ? *dir + "/" + std::string(tovik::UserRecordName) : std::string(), output);
        worst = end.status;
        written = end.written;
    }
    // Each list in turn; the status is the worst of them.
    for (int i = first; i < argc && written; ++i) {
        const tovik::CheckEnd end = tovik::CheckListFile(argv[i], output);
        worst = std::max(worst, end.status);
        written = end.written;
    }
    if (written && !tovik::standard::FlushOut(writeError)) {
        written = false;
    }
    if (!written) {
        // A report that did not arrive is no clean bill: at least the status of findings.
        tovik::standard::Err(
            "tovik: cannot write the report to standard output: " + writeError.reason() + "\n");
        return std::max(worst, 1);
    }
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "check") {
        return check(argc, argv);
    }
    // After `--` nothing is an option: the command may follow, nothing else.
    if (argc > 2 && std::string_view(argv[1]) == "--") {
        if (std::string_view(argv[2]) == "check") {
            return check(argc - 1, argv + 1);
        }
        std::fprintf(stderr, "tovik: unknown argument '%s'; try 'tovik --help'\n", argv[2]);
        return 2;
    }
    if (argc > 1 && std::string_view(argv[1]) != "--") {
        return answerFlags(argc, argv);
    }
    // The terminal's character set, and the system's words in its error messages; nothing
    // else the program shows depends on the locale.
    std::setlocale(LC_CTYPE, "");
#ifdef LC_MESSAGES
    std::setlocale(LC_MESSAGES, "");
#endif
    // Found once: resolving it walks every directory on its path.
    const std::filesystem::path exePath = tovik::ExePath();
    const std::string programPath = exePath.string();
    tovik::RemoveFormerProgramFile(exePath);
    // The drive table comes first: a bad TOVIK_DRIVES must not touch the screen.
    auto loaded = loadDrives(programPath);
    auto& drives = loaded.result;
    if (!drives.table) {
        std::fprintf(stderr, "tovik: %s\n", drives.error.c_str());
        return 2;
    }
    auto opened = tovik::OpenTerminal();
    if (!opened.terminal) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    tovik::Console console(*opened.terminal);
    tovik::Program program(console, tovik::DosView(std::move(*drives.table)), programPath);
    if (!PackagedPath.empty()) {
        program.PackagedPath = tovik::CanonicalPath(PackagedPath);
    }
    if (const auto dir = tovik::hostaccess::UserConfigDir(program.UserRecordProblem)) {
        program.UserRecordPath = *dir + "/" + std::string(tovik::UserRecordName);
    }
    program.DrivesSource = loaded.source;
    program.RememberedDrivesPath = rememberedDrivesPath();
    tovik::RunProgram(program);
}
