#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_exe_path.h"
#include "platform/files/file_access.h"
#include "platform/terminal/open_terminal.h"
#include "shell/check_list.h"
#include "shell/config_save.h"
#include "shell/run_program.h"
#include "shell/user_record.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The package's build knows where the package puts the program file, never to write it.
#ifdef TOVIK_PACKAGED_PATH
constexpr std::string_view PackagedPath = TOVIK_PACKAGED_PATH;
#else
constexpr std::string_view PackagedPath;
#endif

constexpr std::string_view Version = "TOVIK 1.01\n";
constexpr std::string_view Usage =
    "Usage: tovik [--help | --version]\n"
    "       tovik check [FILE]...\n"
    "\n"
    "TOVIK maintains ACTIONS.LST, the teleconference action list of a Renegade BBS:\n"
    "view, create, edit, delete and sort actions, and write the printable ACTIONS.ASC.\n"
    "It runs full-screen in a terminal of at least 80x25.\n"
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
    "TOVIK_DRIVES maps DOS drive letters to host directories, for example\n"
    "  TOVIK_DRIVES='C=/home/sysop/dosbox;D=/srv/bbs'\n"
    "Without it, drive C: is the directory TOVIK is started in.\n"
    "\n"
    "See the manual page tovik(1).\n";

// Conventional flags answer on stdout and touch neither the screen nor a file.
int answerFlags(int argc, char** argv) {
    const std::string_view flag = argv[1];
    if (argc == 2 && (flag == "--help" || flag == "-h")) {
        std::fwrite(Usage.data(), 1, Usage.size(), stdout);
        return 0;
    }
    if (argc == 2 && flag == "--version") {
        std::fwrite(Version.data(), 1, Version.size(), stdout);
        return 0;
    }
    // The first argument that is not the one flag allowed.
    const bool known = flag == "--help" || flag == "-h" || flag == "--version";
    std::fprintf(stderr, "tovik: unknown argument '%s'; try 'tovik --help'\n", argv[known ? 2 : 1]);
    return 2;
}

// `tovik check [FILE]...`: a report on stdout, nothing on the screen, no file written.
int check(int argc, char** argv) {
    if (argc == 3 && (std::string_view(argv[2]) == "--help" || std::string_view(argv[2]) == "-h")) {
        std::fwrite(Usage.data(), 1, Usage.size(), stdout);
        return 0;
    }
    int writeError = 0;
    const tovik::CheckOutput output{
        .out =
            [&](std::string_view text) {
                if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) {
                    return true;
                }
                writeError = errno;
                return false;
            },
        .err = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }};
    int worst = 0;
    bool written = true;
    if (argc == 2) {
        auto drives = tovik::LoadDriveTable();
        if (!drives.table) {
            std::fprintf(stderr, "tovik: %s\n", drives.error.c_str());
            return 2;
        }
        // The per-user record only for a program file that cannot hold its own, as at start.
        const std::string programPath = tovik::CanonicalPath(tovik::ExePath().string());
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
    for (int i = 2; i < argc && written; ++i) {
        const tovik::CheckEnd end = tovik::CheckListFile(argv[i], output);
        worst = std::max(worst, end.status);
        written = end.written;
    }
    if (written && std::fflush(stdout) != 0) {
        writeError = errno;
        written = false;
    }
    if (!written) {
        // A report that did not arrive is no clean bill: at least the status of findings.
        std::fprintf(stderr, "tovik: cannot write the report to standard output: %s\n",
                     std::strerror(writeError));
        return std::max(worst, 1);
    }
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "check") {
        return check(argc, argv);
    }
    if (argc > 1) {
        return answerFlags(argc, argv);
    }
    std::setlocale(LC_ALL, "");
    tovik::RemoveFormerProgramFile(tovik::ExePath());
    // The drive table comes first: a bad TOVIK_DRIVES must not touch the screen.
    auto drives = tovik::LoadDriveTable();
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
    tovik::Program program(console, tovik::DosView(std::move(*drives.table)),
                           tovik::ExePath().string());
    if (!PackagedPath.empty()) {
        program.PackagedPath = tovik::CanonicalPath(PackagedPath);
    }
    if (const auto dir = tovik::hostaccess::UserConfigDir(program.UserRecordProblem)) {
        program.UserRecordPath = *dir + "/" + std::string(tovik::UserRecordName);
    }
    tovik::RunProgram(program);
}
