#pragma once

#include "platform/dos/dos_view.h"
#include "platform/terminal/script_terminal.h"
#include "platform/terminal/text_console.h"
#include "state/program.h"
#include "store/action_list.h"
#include "store/store_failure.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tovik::bench {

// A list of `count` actions in random order, the same on every run: unique names of up
// to 15 characters, none inside another (so that a partial search for one finds only it),
// and four lines of up to 256 characters thick with ^d, |nn and %S %R %G %H.
struct GeneratedList {
    std::vector<std::string> names; // in file order, upper case
    std::string bytes;              // ACTIONS.LST, CR LF line ends
};

enum class NameCase { Upper, Lower };

const GeneratedList& ListOf(int count, NameCase names = NameCase::Upper);

// `count` lines of 0 to 200 random printable characters, CR LF after each, the same on
// every run: a file that is no list at all, for what `tovik check` makes of it.
const std::string& JunkLines(int count);

// A line of exactly `length` characters made of colour codes and placeholders.
std::string CodeLine(std::size_t length);

// The scheme every benchmark draws with.
SchemeColors BenchColors();

// A scratch directory as drive C:, with ACTIONS.LST at its root; removed at the end.
class Scratch {
public:
    Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path host(const std::string& name) const { return root_ / name; }
    DosView view() const;
    static ListFiles Files();

    void write(const std::string& name, const std::string& bytes) const;
    // `count` other files beside the list, as in a board's MISC directory full of display
    // files.
    void crowd(int count) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path root_;
};

// The store without a screen: any failure breaks the benchmark, which stops at once with
// the reason on stderr; a notice goes there too.
class BenchFailure final : public StoreFailure {
public:
    [[noreturn]] void ioError(const IoError& error) const override;
    [[noreturn]] void listError(std::string_view listName) const override;
    void notice(std::string_view line) const override;
    void noticesDone() const override {}
};

// A Program on a scratch drive with a script console, for driving commands.
struct Session {
    Session();

    void writeList(const std::string& bytes) const { scratch.write("ACTIONS.LST", bytes); }
    // Loads ACTIONS.LST into the table as start-up does.
    void load();

    Scratch scratch;
    ScriptTerminal terminal;
    Console console{terminal};
    BenchFailure failure;
    std::unique_ptr<Program> program;
};

// The table's used slots, for putting them back after a command changed them.
std::vector<std::string> SavedNames(const ActionTable& table);
void RestoreNames(ActionTable& table, const std::vector<std::string>& names);

} // namespace tovik::bench
