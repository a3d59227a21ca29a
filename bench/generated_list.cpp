/*
 * Makes the repeatable input for the benchmarks and the place they run in. Lists, junk lines and
 * code lines come from generators with fixed seeds, so runs of the same build can be compared;
 * lists and junk are made once per size and then handed out by reference. A Scratch owns a
 * temporary directory that serves as drive C, and a Session sets up a Program on it. A benchmark
 * writes its list there first, then loads it, and puts file and table back between passes.
 */
#include "bench/generated_list.h"

#include "commands/load_action_list.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tovik::bench {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view NameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::array<std::string_view, 12> Words = {
    "You",    "hug", "pokes",  "waves at", "the",  "grins",
    "softly", "and", "laughs", "boops",    "with", "nods to",
};
constexpr std::array<std::string_view, 4> Placeholders = {"%S", "%R", "%G", "%H"};

// Draws the final size first, 4 to MaxNameLength, then appends until it is reached, so
// MaxNameLength must be at least 4.
std::string randomName(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> length(4, MaxNameLength);
    std::uniform_int_distribution<std::size_t> letter(0, Letters.size() - 1);
    std::uniform_int_distribution<std::size_t> any(0, NameChars.size() - 1);
    std::string name(1, Letters[letter(random)]); // a letter, so lower case differs
    const std::size_t size = length(random);
    while (name.size() < size) {
        name += NameChars[any(random)];
    }
    return name;
}

// Words, codes and placeholders until the line is full, cut at `length`.
std::string randomLine(std::mt19937& random, std::size_t length) {
    // Six equal chances: 0, 1 and 2 give a code or placeholder, and the other three give a word,
    // so about half the pieces are words.
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<std::size_t> word(0, Words.size() - 1);
    std::uniform_int_distribution<std::size_t> placeholder(0, Placeholders.size() - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> pipe(0, 23);
    std::string line;
    while (line.size() < length) {
        switch (kind(random)) {
        case 0:
            line += '^';
            line += static_cast<char>('0' + digit(random));
            break;
        case 1: {
            // Two digits in all cases, 0 to 23: 7 becomes |07 and 23 becomes |23.
            const int n = pipe(random);
            line += '|';
            line += static_cast<char>('0' + n / 10);
            line += static_cast<char>('0' + n % 10);
            break;
        }
        case 2:
            line += Placeholders[placeholder(random)];
            break;
        default:
            line += Words[word(random)];
            break;
        }
        line += ' ';
    }
    // The loop stops at or past the length, so this only cuts and never pads. The cut may fall
    // inside a piece, leaving for instance |1 at the end.
    line.resize(length);
    return line;
}

// True when either name contains the other, equal names included. Without such pairs, a name typed
// as a search fits one record even where parts of names match.
bool overlaps(const std::string& name, const std::vector<std::string>& names) {
    for (const auto& other : names) {
        if (other.find(name) != std::string::npos || name.find(other) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Draws all names first, then four lines for each, which gives the five lines per record that the
// floor benchmarks count on. The names kept in the result stay in upper case; only the bytes
// follow the name case.
GeneratedList generate(int count, NameCase names) {
    // One seed per size: the same list for both name cases.
    std::mt19937 random(static_cast<std::mt19937::result_type>(20260 + count));
    std::uniform_int_distribution<std::size_t> lineLength(32, MaxLineLength);
    GeneratedList list;
    while (static_cast<int>(list.names.size()) < count) {
        std::string name = randomName(random);
        // A rejected name is simply drawn again. Each candidate is compared with all accepted
        // ones, a quadratic cost paid once per list because ListOf keeps the result.
        if (!overlaps(name, list.names)) {
            list.names.push_back(std::move(name));
        }
    }
    for (const auto& name : list.names) {
        std::string nameLine = name;
        // Changing case uses no random numbers and keeps the length, so the lines that follow are
        // the same for both cases.
        if (names == NameCase::Lower) {
            for (char& c : nameLine) {
                if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        list.bytes += nameLine + "\r\n";
        for (int k = 0; k < 4; ++k) {
            list.bytes += randomLine(random, lineLength(random)) + "\r\n";
        }
    }
    return list;
}

// A directory named in the environment wins and is not checked here; if it is unusable, making the
// scratch directory in it throws.
fs::path scratchBase() {
    if (const char* dir = std::getenv("TOVIK_BENCH_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    // Memory-backed when the host has it: the figures are the program's work, not the
    // disk's fsync latency.
    std::error_code ec;
    // With the error code a failed lookup gives false instead of throwing, and the system's
    // temporary directory is used.
    if (fs::is_directory("/dev/shm", ec)) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

} // namespace

const GeneratedList& ListOf(int count, NameCase names) {
    // Map entries stay where they are when others are added, so references handed out earlier
    // remain valid until the program ends.
    static std::map<std::pair<int, NameCase>, GeneratedList> made;
    const auto key = std::make_pair(count, names);
    auto found = made.find(key);
    if (found == made.end()) {
        found = made.emplace(key, generate(count, names)).first;
    }
    return found->second;
}

std::string CodeLine(std::size_t length) {
    std::mt19937 random(256);
    // Codes only, no words: every character is part of something to render. One stretch of
    // random codes, repeated: a longer line holds the same mix as a shorter one (drawn
    // afresh, the first 64 characters held fewer placeholders, which write the most), so
    // its cost grows with its length alone.
    constexpr std::size_t Stretch = 64;
    constexpr std::array<std::string_view, 8> codes = {"^3", "|12", "%S", "^7",
                                                       "%R", "|04", "%G", "%H"};
    std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
    std::string stretch;
    for (;;) {
        const std::string_view code = codes[pick(random)];
        // Stops at the first code that no longer fits with its x, so no code is cut within the
        // stretch; the rest is filled with x.
        if (stretch.size() + code.size() + 1 > Stretch) {
            break;
        }
        stretch += code;
        stretch += 'x';
    }
    stretch.resize(Stretch, 'x');
    std::string line;
    while (line.size() < length) {
        line += stretch;
    }
    // A length of 256 is exactly four stretches; 100 takes two, 128 characters, and cuts the
    // second.
    line.resize(length);
    return line;
}

SchemeColors BenchColors() {
    return SchemeColors({15, 7, 13, 11, 9, 14, 31, 12, 142, 10});
}

Scratch::Scratch() {
    std::string pattern = (scratchBase() / "tovik-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory in " + scratchBase().string());
    }
    root_ = fs::canonical(pattern);
}

void Scratch::crowd(int count) const {
    for (int n = 0; n < count; ++n) {
        char name[16];
        // Number 42 gives D0000042.ANS, an 8.3 name of 12 characters that fits the buffer with its
        // terminator.
        std::snprintf(name, sizeof name, "D%07d.ANS", n);
        write(name, "display file\r\n");
    }
}

const std::string& JunkLines(int count) {
    static std::map<int, std::string> made;
    std::string& bytes = made[count];
    // Empty means not yet made, so the filling runs once per count; a count of 0 stays empty.
    if (bytes.empty()) {
        std::mt19937 random(4242);
        std::uniform_int_distribution<std::size_t> length(0, 200);
        std::uniform_int_distribution<int> printable(0x20, 0x7E);
        for (int n = 0; n < count; ++n) {
            // The size is drawn once, 0 to 200, and counted down, so some lines may be empty.
            for (std::size_t size = length(random); size > 0; --size) {
                bytes += static_cast<char>(printable(random));
            }
            bytes += "\r\n";
        }
    }
    return bytes;
}

Scratch::~Scratch() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

DosView Scratch::view() const {
    return DosView(DriveTable({Drive{'C', root_, {}}}, 'C'));
}

ListFiles Scratch::Files() {
    return ListFiles{"C:\\ACTIONS.TMP", "C:\\ACTIONS.BAK", "C:\\ACTIONS.LST"};
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(host(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing before the test brings out errors of buffered bytes, which the stream's destructor
    // would swallow. A file that could not be opened fails here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + host(name).string());
    }
}

std::string Scratch::read(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    // A file that cannot be opened reads as an empty string; the edit benchmark uses this to
    // notice a missing backup.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BenchFailure::ioError(const IoError& error) const {
    std::fprintf(stderr, "%s\n", error.message().c_str());
    // Ends the whole benchmark run, since figures taken after a failed file operation would mean
    // nothing.
    std::abort();
}

void BenchFailure::listError(std::string_view listName) const {
    // The view need not end in a zero byte, so its length is passed along.
    std::fprintf(stderr, "ERROR IN %.*s\n", static_cast<int>(listName.size()), listName.data());
    std::abort();
}

void BenchFailure::notice(std::string_view line) const {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

Session::Session()
    : program(
          std::make_unique<Program>(console, scratch.view(), (scratch.root() / "tovik").string())) {
    program->Config = ConfigRecord::New();
    program->Config.RenegadeVersion = 2;
    program->Colors = BenchColors();
    program->List.ListDir = "C:\\";
    program->List.Files = Scratch::Files();
}

void Session::load() {
    OwedKey owed(console);
    LoadActionList(console, program->dos, program->List, owed);
    owed.ask();
}

// Copies the names out, so that a benchmark that changes the table can put them back with
// RestoreNames.
std::vector<std::string> SavedNames(const ActionTable& table) {
    std::vector<std::string> names;
    for (int i = 1; i <= table.Count; ++i) {
        names.push_back(table.Names(i));
    }
    return names;
}

void RestoreNames(ActionTable& table, const std::vector<std::string>& names) {
    // Resets the count as well, which a delete has lowered by one. The table counts from 1 and the
    // vector from 0, so Names(1) takes names[0].
    table.Count = static_cast<int>(names.size());
    for (int i = 1; i <= table.Count; ++i) {
        table.Names(i) = names[static_cast<std::size_t>(i - 1)];
    }
}

} // namespace tovik::bench
