// An action list is text from anywhere. Lines that hold terminal control sequences must
// reach the terminal as glyphs, never as controls: no title or clipboard write, no screen
// clear, no status report that would type its answer. The program runs on a pseudo-terminal
// of the test's own, which records every byte it writes.
#include "e2e/demo_install.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovik::e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Printable(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out.push_back(static_cast<char>(c));
        } else {
            constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// One program on a pseudo-terminal of 80x25: keys in, every byte of its output kept.
class PtyProgram {
public:
    PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& dir) {
        // Everything the child needs is made before the fork.
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> vars;
        for (const auto& var : env) {
            vars.push_back(const_cast<char*>(var.c_str()));
        }
        vars.push_back(nullptr);
        const std::string where = dir.string();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (::chdir(where.c_str()) == 0) {
                ::execve(args[0], args.data(), vars.data());
            }
            ::_exit(127);
        }
        EXPECT_GT(pid_, 0) << "forkpty: " << std::strerror(errno);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    ~PtyProgram() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }

    void send(std::string_view keys) {
        while (!keys.empty()) {
            const auto n = ::write(master_, keys.data(), keys.size());
            if (n <= 0) {
                ADD_FAILURE() << "cannot write to the terminal";
                return;
            }
            keys.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Esc on its own: the program tells it from the start of a key sequence by a pause.
    void sendEsc() {
        send("\x1b");
        settle();
    }

    // Reads until `text` appears in what was written from `from` on.
    ::testing::AssertionResult waitFor(std::string_view text, std::size_t from,
                                       std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = Clock::now() + timeout;
        while (output_.find(text, std::min(from, output_.size())) == std::string::npos) {
            if (Clock::now() >= deadline || !readSome(deadline - Clock::now())) {
                return ::testing::AssertionFailure()
                       << "no \"" << text << "\" in the output from byte " << from << "; it ends: "
                       << Printable(std::string_view(output_).substr(
                              output_.size() > 1500 ? output_.size() - 1500 : 0));
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Reads until the program has written nothing for `quiet`.
    void settle(std::chrono::milliseconds quiet = 150ms) {
        while (readSome(quiet)) {
        }
    }
    // The exit status, reading on meanwhile so that the program never blocks on output.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 5000ms) {
        const auto deadline = Clock::now() + timeout;
        while (!status_ && Clock::now() < deadline) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else {
                readSome(20ms);
            }
        }
        settle(50ms);
        return status_;
    }

    const std::string& output() const { return output_; }

private:
    // False when nothing came within `wait`, or the terminal is closed.
    bool readSome(Clock::duration wait) {
        pollfd fd{master_, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
        if (::poll(&fd, 1, static_cast<int>(std::max<long long>(ms, 0))) <= 0) {
            return false;
        }
        char buffer[4096];
        const auto n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string output_;
};

// --- What may reach the terminal --------------------------------------------------------------

std::string Around(std::string_view output, std::size_t at) {
    const std::size_t start = at < 40 ? 0 : at - 40;
    return "byte " + std::to_string(at) + ": ..." + Printable(output.substr(start, 80)) + "...";
}

// The controls curses itself writes: cursor motion, colours, character sets, keypad and
// screen modes, all as ESC [ ... or a few two-byte ESC sequences. Anything else, and in
// particular OSC, DCS, APC, PM, SOS, a reset or a bell, came from the list.
::testing::AssertionResult OnlyCursesControls(std::string_view output, bool utf8) {
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto c = static_cast<unsigned char>(output[i]);
        if (c == 0x1b) {
            const char next = i + 1 < output.size() ? output[i + 1] : '\0';
            if (std::string_view("[()=>78M").find(next) == std::string_view::npos) {
                return ::testing::AssertionFailure()
                       << "ESC " << Printable({&next, 1}) << " at " << Around(output, i);
            }
        } else if (c < 32 && std::string_view("\b\t\n\r\x0e\x0f").find(static_cast<char>(c)) ==
                                 std::string_view::npos) {
            return ::testing::AssertionFailure() << "control byte at " << Around(output, i);
        } else if (c >= 0x80 && !utf8) {
            return ::testing::AssertionFailure() << "byte above 127 at " << Around(output, i);
        } else if (c >= 0x80) {
            // A whole UTF-8 sequence, and not one of the C1 controls U+0080 to U+009F.
            const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
            if (length == 0 || i + static_cast<std::size_t>(length) > output.size() ||
                std::any_of(output.begin() + static_cast<long>(i) + 1,
                            output.begin() + static_cast<long>(i) + length, [](char b) {
                                return (static_cast<unsigned char>(b) & 0xc0) != 0x80;
                            })) {
                return ::testing::AssertionFailure() << "not UTF-8 at " << Around(output, i);
            }
            if (c == 0xc2 && static_cast<unsigned char>(output[i + 1]) < 0xa0) {
                return ::testing::AssertionFailure() << "C1 control at " << Around(output, i);
            }
            i += static_cast<std::size_t>(length - 1);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Lacks(std::string_view output, std::string_view sequence) {
    if (const auto at = output.find(sequence); at != std::string_view::npos) {
        return ::testing::AssertionFailure()
               << "\"" << Printable(sequence) << "\" at " << Around(output, at);
    }
    return ::testing::AssertionSuccess();
}

// --- The list ---------------------------------------------------------------------------------

// Lines with a title change, a clipboard write, a screen clear, a cursor report request,
// the C1 forms of CSI and OSC, a DCS request and a full reset. Two names carry sequences
// as well; both are valid names.
const std::string TitleName = "\x1b]0;X\x07";
const std::string ClearName = "\x1b[2J";
const std::string EscapeRecords = "ESCAPES\r\n"
                                  "^3Title \x1b]0;PWNED\x07 clip \x1b]52;c;SGVsbG8=\x07 end\r\n"
                                  "^4Clear \x1b[2J\x1b[H home \x1b[6n ask\r\n"
                                  "C1 \x9b"
                                  "2J csi \x9d"
                                  "0;PWNED\x9c osc\r\n"
                                  "DCS \x1bP1$r\x1b\\ and \x90q\x9c and RIS \x1b"
                                  "c\r\n" +
                                  TitleName + "\r\na\r\nb\r\nc\r\nd\r\n" + ClearName +
                                  "\r\na\r\nb\r\nc\r\nd\r\n";

struct Locale {
    const char* name;
    const char* lang;
    bool utf8;
};
void PrintTo(const Locale& locale, std::ostream* out) {
    *out << locale.name;
}

class EscapeE2e : public ::testing::TestWithParam<Locale> {
protected:
    void SetUp() override { InstallDemo(dir, DemoRecord()); }

    void writeList(const std::string& bytes) const {
        std::ofstream(dir / "RENEGADE/MISC/ACTIONS.LST", std::ios::binary | std::ios::trunc)
            << bytes;
    }

    std::unique_ptr<PtyProgram> start() const {
        std::vector<std::string> env = {
            "TERM=xterm-256color", std::string("LANG=") + GetParam().lang, "HOME=" + dir.string(),
            "PATH=/usr/bin:/bin", "TOVIK_DRIVES=C=" + dir.string()};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                env.push_back(std::string(name) + "=" + value);
            }
        }
        return std::make_unique<PtyProgram>(std::vector<std::string>{(dir / "tovik").string()}, env,
                                            dir);
    }

    test::TempTree scratch;
    fs::path dir = scratch.root();
};

TEST_P(EscapeE2e, ViewNameListAndEditorShowSequencesAsGlyphs) {
    writeList(EscapeRecords);
    const auto program = start();
    ASSERT_TRUE(program->waitFor("]uit TOVIK", 0));
    program->settle();
    const std::size_t shown = program->output().size();

    // View, then the name list.
    program->send("l");
    ASSERT_TRUE(program->waitFor("partial", shown));
    program->send("ESCAPES\r");
    ASSERT_TRUE(program->waitFor("<ANY>", shown));
    program->settle();
    std::size_t from = program->output().size();
    program->send(" ?\r");
    ASSERT_TRUE(program->waitFor("partial", from));
    program->settle();
    from = program->output().size();
    program->sendEsc();
    ASSERT_TRUE(program->waitFor("]uit TOVIK", from));

    // Edit: from the name through each line with its preview; Enter in the Receiver line
    // ends the form.
    program->settle();
    from = program->output().size();
    program->send("e");
    ASSERT_TRUE(program->waitFor("partial", from));
    program->send("ESCAPES\r");
    ASSERT_TRUE(program->waitFor("EDIT", from));
    for (int field = 1; field <= 5; ++field) {
        program->settle();
        program->send("\r");
    }
    program->settle();
    from = program->output().size();
    program->send("n");
    ASSERT_TRUE(program->waitFor("partial", from));
    program->settle();
    from = program->output().size();
    program->sendEsc();
    ASSERT_TRUE(program->waitFor("]uit TOVIK", from));
    program->settle();
    const std::size_t done = program->output().size();
    program->send("q");
    EXPECT_EQ(program->waitForExit(), 0);

    const std::string& output = program->output();
    EXPECT_TRUE(OnlyCursesControls(output, GetParam().utf8));
    const std::string_view session = std::string_view(output).substr(shown, done - shown);
    for (const std::string_view sequence : {"\x1b[2J", "\x1b[H\x1b[2J", "\x1b[6n",
                                            "\x1b"
                                            "c"}) {
        EXPECT_TRUE(Lacks(session, sequence));
    }
    if (GetParam().utf8) {
        // ESC, BEL, CSI and OSC as the PC shows them: ←, •, ¢ and ¥.
        for (const std::string_view glyph : {"\u2190", "\u2022", "\u00a2", "\u00a5"}) {
            EXPECT_NE(session.find(glyph), std::string_view::npos)
                << "no " << glyph << " in the output";
        }
    }
}

TEST_P(EscapeE2e, AReportedBadNameStaysGlyphsOnTheScreenLeftBehind) {
    // A blank makes the name bad; the report shows the line as read, and the screen stays
    // in the terminal when the program has ended.
    writeList("\x1b]0;PWNED\x07 \x1b[2J\r\na\r\nb\r\nc\r\nd\r\n");
    const auto program = start();
    ASSERT_TRUE(program->waitFor("<ANY>", 0));
    program->settle();
    program->send(" ");
    EXPECT_EQ(program->waitForExit(), 1);

    const std::string& output = program->output();
    EXPECT_TRUE(OnlyCursesControls(output, GetParam().utf8));
    const auto initialClear = output.find("\x1b[2J");
    EXPECT_TRUE(Lacks(
        std::string_view(output).substr(initialClear == std::string::npos ? 0 : initialClear + 1),
        "\x1b[2J"))
        << "only curses' first clear";
    const char* name = GetParam().utf8 ? "\u2190]0;PWNED\u2022 \u2190[2J" : "<]0;PWNED* <[2J";
    const auto last = output.rfind(name);
    ASSERT_NE(last, std::string::npos) << "the name as glyphs";
    EXPECT_NE(output.find(" is a bad ACTION name!", last), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Locales, EscapeE2e,
                         ::testing::Values(Locale{"Utf8", "C.UTF-8", true},
                                           Locale{"Ascii", "C", false}),
                         [](const ::testing::TestParamInfo<Locale>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
} // namespace tovik::e2e
