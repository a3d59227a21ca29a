#include "commands/renegade_reading.h"

#include "commands/line_marks.h"
#include "commands/render_action_line.h"
#include "console/colours.h"
#include "platform/dos/dos_name.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

// How the teleconference of Renegade 1.19 (multiline_chat in its MULTNODE.PAS) gets an
// action to callers: a /word is looked up in ACTIONS.LST before its own commands; each line
// is read into a 160-character string (AStr); MCI (COMMON.PAS) puts in the values of
// Renegade's %XY codes and the result is stored in 160 characters again; a sender's line
// that now starts with :EXEC runs a door instead; ActionMCI puts in the names for %S, %R,
// %G and %H, drops every other %, and builds the result in 160 characters; "^0" goes in
// front, and the lines for the others are stored in 160 characters once more. PrintMain
// (COMMON.PAS) then shows it on each caller's terminal.

namespace tovik {
namespace {

// The command words of the teleconference after a /. It looks a typed /word up in
// ACTIONS.LST first, so an action of such a name takes the command away from every caller.
struct TeleconferenceCommand {
    std::string_view word;
    bool byPrefix; // the CASE in multiline_chat tests only the word's start: /ECHOES is ECHO
};

constexpr std::array<TeleconferenceCommand, 20> TeleconferenceCommands{{
    {"?", false},
    {"A", false},
    {"ANON", true},
    {"ECHO", true},
    {"EJECT", true},
    {"F", false},
    {"G", false},
    {"GLOBAL", true},
    {"I", false},
    {"INTERRUPT", true},
    {"J", false},
    {"L", false},
    {"M", false},
    {"P", false},
    // /Q quits whatever follows the letter: /QUIT is Q.
    {"Q", true},
    {"R", false},
    {"REMEMBER", true},
    {"S", false},
    {"U", false},
    {"W", false},
}};

// What a code's value is, as far as callers are concerned.
enum class Value {
    Text,
    Path,
    FileName,
    SenderPhone,
    SenderAddress,
    SenderCallerId,
    Nothing,
    ClearScreen,
    NewLine,
    SysopPassword,
    NewUserPassword,
    BaudPassword,
};

struct CodeFamily {
    char letter;
    std::string_view seconds;
    Value value;
};

// The codes of MCI in COMMON.PAS of the 1.19 release (a later MCI knows more, %SA, %GN and
// %TG among them, which 1.19's leaves as they are): % and two characters, the second of
// either case. An unknown %XY stays as it is.
constexpr std::array<CodeFamily, 35> RenegadeCodes{{
    {'A', "1234B", Value::Text},        {'A', "D", Value::SenderAddress},
    {'A', "O", Value::Nothing},         {'B', "DLMNP", Value::Text},
    {'C', "ADMNRST", Value::Text},      {'C', "L", Value::ClearScreen},
    {'C', "+-", Value::Nothing},        {'D', "123ABDHKLST", Value::Text},
    {'E', "DSTWX", Value::Text},        {'F', "#BDKNPS", Value::Text},
    {'H', "12345678M", Value::Text},    {'I', "L", Value::Text},
    {'I', "P", Value::SenderCallerId},  {'K', "DR", Value::Text},
    {'L', "CN", Value::Text},           {'L', "F", Value::NewLine},
    {'L', "O", Value::SenderAddress},   {'M', "#1234567BLNORS", Value::Text},
    {'N', "DMR", Value::Text},          {'O', "123456789", Value::Text},
    {'P', "1237DFLMPT", Value::Path},   {'P', "4", Value::SysopPassword},
    {'P', "5", Value::NewUserPassword}, {'P', "6", Value::BaudPassword},
    {'P', "B", Value::FileName},        {'P', "CS", Value::Text},
    {'P', "N", Value::SenderPhone},     {'P', "O", Value::Nothing},
    {'Q', "DU", Value::Text},           {'R', "N", Value::Text},
    {'S', "123CLNX", Value::Text},      {'T', "1ABCDIKLNOTU", Value::Text},
    {'U', "ABCFKLMNU", Value::Text},    {'V', "R", Value::Text},
    {'Z', "P", Value::SenderAddress},
}};

// How each kind of value is spoken of, and what it puts on the caller's screen: as many
// characters as the code itself (its real length is not known here), none, or characters
// that show nothing.
struct ValueTraits {
    Value value;
    std::string_view said; // after "callers see " or as the whole clause
    int cells;
    bool shows;
    bool secret;
};

constexpr std::array<ValueTraits, 12> ValueTable{{
    {Value::Text, "callers see its value.", 3, true, false},
    {Value::Path, "callers see a path of the board.", 3, true, false},
    {Value::FileName, "callers see a file name of the board.", 3, true, false},
    {Value::SenderPhone, "callers see the sender's phone number.", 3, true, false},
    {Value::SenderAddress, "callers see the sender's address.", 3, true, false},
    {Value::SenderCallerId, "callers see the sender's caller ID.", 3, true, false},
    {Value::Nothing, "callers see nothing of it.", 0, false, false},
    {Value::ClearScreen, "it clears the callers' screens.", 1, false, false},
    {Value::NewLine, "callers get a new line there.", 2, false, false},
    {Value::SysopPassword, "the sysop password", 3, true, true},
    {Value::NewUserPassword, "the new-user password", 3, true, true},
    {Value::BaudPassword, "the minimum baud override password", 3, true, true},
}};

// MCI's output is made in room the size of its input: a code's three characters give at
// most three cells.
static_assert(std::all_of(ValueTable.begin(), ValueTable.end(),
                          [](const ValueTraits& t) { return t.cells <= 3; }));

const ValueTraits& traits(Value value) {
    return *std::find_if(ValueTable.begin(), ValueTable.end(),
                         [value](const ValueTraits& t) { return t.value == value; });
}

// Each code's family by its letter's row (1 for A; row 0 for no letter, empty) and its
// second character, upper case: looked up at every %.
constexpr auto CodeFamilies = [] {
    std::array<std::array<std::uint8_t, 128>, 27> families{}; // index + 1; 0 for none
    for (std::size_t f = RenegadeCodes.size(); f-- > 0;) {    // the first family wins
        for (const char second : RenegadeCodes[f].seconds) {
            families[static_cast<std::size_t>(RenegadeCodes[f].letter - 'A' + 1)]
                    [static_cast<std::size_t>(second)] = static_cast<std::uint8_t>(f + 1);
        }
    }
    return families;
}();

// Each byte as DosUpper gives it.
const std::array<char, 256> UpperBytes = [] {
    std::array<char, 256> upper{};
    for (std::size_t c = 0; c < upper.size(); ++c) {
        upper[c] = DosUpper(static_cast<char>(c));
    }
    return upper;
}();

// Each byte's row of CodeFamilies as a code's letter, and its column as its second
// character: 0 for none, so that a look-up needs no test.
struct CodeIndex {
    std::array<std::uint8_t, 256> row{};
    std::array<std::uint8_t, 256> column{};
};
const CodeIndex CodeIndexes = [] {
    CodeIndex index;
    for (std::size_t c = 0; c < 256; ++c) {
        const auto upper = static_cast<unsigned char>(UpperBytes[c]);
        index.row[c] =
            upper >= 'A' && upper <= 'Z' ? static_cast<std::uint8_t>(upper - 'A' + 1) : 0;
        index.column[c] = upper < 128 ? upper : 0;
    }
    return index;
}();

std::optional<Value> codeValue(char letter, char second) {
    const std::uint8_t family =
        CodeFamilies[CodeIndexes.row[static_cast<unsigned char>(letter)]]
                    [CodeIndexes.column[static_cast<unsigned char>(second)]];
    return family == 0 ? std::nullopt : std::optional<Value>(RenegadeCodes[family - 1u].value);
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One character on its way to the caller, with the place in the line it came from. Only
// characters of the line itself take part in later codes; values and names never do.
struct Cell {
    Cell() = default;
    constexpr Cell(char character, int place, bool fromLine, bool visible = true)
        : from(place), c(character), typed(fromLine), shows(visible) {}

    // In this order a cell takes eight bytes, not twelve: the passes go over many.
    // No initial values: cells made room for ahead of their writing are only zeroed.
    int from; // index in the line; -1 for the "^0" in front
    char c;
    bool typed; // from the line, not a value or a name
    bool shows; // false for what prints nothing (a form feed, CR LF)
};
using Cells = std::vector<Cell>;

constexpr int Nowhere = std::numeric_limits<int>::max();

// Keeps `length` cells; the first cell lost lowers `reach`, the place in the line from
// which nothing reaches callers any more.
void keep(Cells& cells, std::size_t length, int& reach) {
    if (cells.size() > length) {
        reach = std::min(reach, cells[length].from);
        cells.resize(length);
    }
}

bool isTyped(const Cells& cells, std::size_t i, char c) {
    return i < cells.size() && cells[i].typed && cells[i].c == c;
}

// A code MCI took, where it starts in the line.
struct CodeAt {
    int from;
    Value value;
};

// A CR, a line feed or a form feed moves the cursor or clears the screen, and shows nothing.
constexpr bool shows(char c) {
    return c != '\r' && c != '\n' && c != '\f';
}

// MCI in COMMON.PAS looks at a % only with two characters behind it, and goes on behind
// those three whether it knew them or not. It reads the line's own characters, so the cells
// start from its bytes.
void mci(std::string_view text, Cells& out, std::vector<CodeAt>* codes = nullptr) {
    // What MCI gives is never longer than what it reads: a value takes at most three cells.
    out.resize(text.size());
    Cell* cell = out.data();
    const auto typed = [&](std::size_t j) {
        *cell++ = {text[j], static_cast<int>(j), true, shows(text[j])};
    };
    for (std::size_t i = 0; i < text.size();) {
        // Up to the next % every byte is itself.
        const std::size_t percent = std::min(text.find('%', i), text.size());
        while (i < percent) {
            typed(i++);
        }
        if (i == text.size()) {
            break;
        }
        if (i + 2 >= text.size()) {
            typed(i++);
            continue;
        }
        if (const auto value = codeValue(text[i + 1], text[i + 2])) {
            const ValueTraits& t = traits(*value);
            for (int n = 0; n < t.cells; ++n) {
                *cell++ = {'v', static_cast<int>(i), false, t.shows};
            }
            if (codes) {
                codes->push_back({static_cast<int>(i), *value});
            }
        } else {
            typed(i);
            typed(i + 1);
            typed(i + 2);
        }
        i += 3;
    }
    out.resize(static_cast<std::size_t>(cell - out.data()));
}

// The name ActionMCI puts in for the % at `i`, if the character after it is a
// placeholder's letter: here the preview's word.
std::optional<std::string_view> nameFor(const Cells& in, std::size_t i) {
    if (i + 1 >= in.size() || !in[i + 1].typed) {
        return std::nullopt;
    }
    const char code[] = {'%', in[i + 1].c};
    return PlaceholderWord(std::string_view(code, sizeof code));
}

// ActionMCI in MULTNODE.PAS puts in the names for %S, %R, %G and %H (either case) and drops
// every other %; `dropped` gets where each dropped % was.
void actionMci(const Cells& in, Cells& out, std::vector<int>* dropped = nullptr) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (!isTyped(in, i, '%')) {
            // What lies before the next typed % goes on as it is, in one copy.
            std::size_t end = i + 1;
            while (end < in.size() && !isTyped(in, end, '%')) {
                ++end;
            }
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(end));
            i = end - 1;
        } else if (const auto name = nameFor(in, i)) {
            for (const char c : *name) {
                out.push_back({c, in[i].from, false});
            }
            ++i;
        } else if (dropped) {
            dropped->push_back(in[i].from);
        }
    }
}

// What PrintMain in COMMON.PAS makes of the cells on a caller's terminal: ^0 to ^9 and
// |00 to |99 are taken as colours and show nothing (|24 to |99 set none); everything else
// goes out as it is. A tab too: the runs it copies unchanged stop only at the characters it
// handles, which a tab is not, and its five blanks reach only a string's last character,
// which is always the CR LF that Print adds.
struct Display {
    std::size_t shown = 0;               // characters that show
    std::optional<std::size_t> noColour; // the first |24 to |99, its cell
    std::optional<std::size_t> tab;      // the first tab, its cell
};

Display display(const Cells& cells) {
    Display d;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const char c = cells[i].c;
        if (c != '^' && c != '|') {
            // Neither colour starts here: the test most cells take.
            d.shown += cells[i].shows ? 1 : 0;
            if (c == '\t' && cells[i].typed && !d.tab) {
                d.tab = i;
            }
            continue;
        }
        const auto typedDigit = [&](std::size_t at) {
            return at < cells.size() && cells[at].typed && isDigit(cells[at].c);
        };
        if (isTyped(cells, i, '^') && typedDigit(i + 1)) {
            ++i;
        } else if (isTyped(cells, i, '|') && typedDigit(i + 1) && typedDigit(i + 2)) {
            if ((cells[i + 1].c - '0') * 10 + cells[i + 2].c - '0' >= 24 && !d.noColour) {
                d.noColour = i;
            }
            i += 2;
        } else {
            d.shown += cells[i].shows ? 1 : 0; // a ^ or | that starts no colour
        }
    }
    return d;
}

// A line's way to the callers of line `k`, with every store into 160 characters or none.
struct Reading {
    std::vector<CodeAt> codes; // as MCI took them, in the part it read
    std::vector<int> dropped;  // each % ActionMCI dropped
    Cells afterMci;            // what the :EXEC test and the door see
    Cells shown;               // what goes to the caller
    int reach = Nowhere;       // nothing from here on in the line reaches callers
    int mciReach = Nowhere;    // the same for what MCI's own store keeps
    bool exec = false;

    // Whether what starts at `from` in the line still reaches callers. Looked for among the
    // cells only past a cut, which few lines have.
    bool reaches(int from) const { return from < reach || (from >= 0 && holds(shown, from)); }

    // Whether MCI's own store still holds what starts at `from`: how long the names put in
    // later are is not known here, so a password that far is taken to reach callers.
    bool readByMci(int from) const { return from < mciReach || holds(afterMci, from); }

    static bool holds(const Cells& cells, int from) {
        return std::any_of(cells.begin(), cells.end(),
                           [from](const Cell& c) { return c.from == from; });
    }
};

constexpr std::string_view ColourPrefix = "^0";

// Into `r`, whose memory is used again from line to line.
void throughTeleconference(std::string_view line, int k, Reading& r) {
    const std::size_t limit = RenegadeLineLength;
    r.codes.clear();
    r.dropped.clear();
    r.shown.clear();
    r.reach = r.mciReach = Nowhere;
    mci(line.substr(0, std::min(line.size(), limit)), r.afterMci, &r.codes);
    keep(r.afterMci, limit, r.mciReach);
    r.reach = r.mciReach;
    const std::size_t exec = std::min<std::size_t>(r.afterMci.size(), 5);
    char start[5] = {};
    for (std::size_t i = 0; i < exec; ++i) {
        start[i] = r.afterMci[i].typed ? DosUpper(r.afterMci[i].c) : '\0';
    }
    r.exec = k == 1 && exec == 5 && std::string_view(start, exec) == ":EXEC";
    if (r.exec) {
        return;
    }
    for (const char c : ColourPrefix) {
        r.shown.push_back({c, -1, true});
    }
    // The names go behind the "^0"; their own store into 160 counts them alone.
    actionMci(r.afterMci, r.shown, &r.dropped);
    keep(r.shown, ColourPrefix.size() + limit, r.reach);
    // The sender's line is printed as it is, the receiver's sent as a whole string; the
    // others' is stored into an AStr first.
    if (k == 2 || k == 3) {
        keep(r.shown, limit, r.reach);
    }
}

// `length` characters of `text` from `at`, in quotes, onto `out`.
void appendQuoted(std::string& out, std::string_view text, std::size_t at, std::size_t length) {
    out += '"';
    out += text.substr(at, length);
    out += '"';
}

std::string quoted(std::string_view text, std::size_t at, std::size_t length) {
    std::string out;
    appendQuoted(out, text, at, length);
    return out;
}

void secretNotes(std::string_view kept, const Reading& r, ReadingNoteList& notes) {
    std::vector<Value> said;
    for (const CodeAt& code : r.codes) {
        const ValueTraits& t = traits(code.value);
        if (!t.secret || !r.readByMci(code.from) ||
            std::find(said.begin(), said.end(), code.value) != said.end()) {
            continue;
        }
        said.push_back(code.value);
        notes.add(NoteKind::Secret, [&](std::string& text) {
            appendQuoted(text, kept, static_cast<std::size_t>(code.from), 3);
            text += r.exec ? " hands " : " shows callers ";
            text += t.said;
            text += r.exec ? " to the door!" : "!";
        });
    }
}

// The notes every reading gives alike, written straight into the list.
void cutNote(ReadingNoteList& notes, std::size_t lost) {
    notes.add(NoteKind::Cut, [lost](std::string& text) {
        text += "Callers lose the last ";
        char digits[24];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), lost).ptr;
        text.append(digits, static_cast<std::size_t>(end - digits));
        text += lost == 1 ? " character" : " characters";
        text += ": Renegade keeps 160.";
    });
}

void pipeNote(ReadingNoteList& notes, char tens, char units) {
    notes.add(NoteKind::Pipe, [=](std::string& text) {
        text += "Renegade sets no colour for \"|";
        text += tens;
        text += units;
        text += "\": the colour stays as it was.";
    });
}

void droppedNote(ReadingNoteList& notes, std::string_view kept, std::size_t at) {
    notes.add(NoteKind::Percent, [=](std::string& text) {
        text += "Renegade drops the % of \"";
        text += kept.substr(at, 2);
        text += "\".";
    });
}

// The uncut reading of a line, a cell at a time, for how much of a long line would show:
// the same passes as above without the stores into 160 characters, in constant memory.
// MCI's output.
class MciCells {
public:
    explicit MciCells(std::string_view line) : line_(line) {}

    const Cell* next() {
        while (at_ == count_) {
            if (i_ >= line_.size()) {
                return nullptr;
            }
            take();
        }
        return &cells_[at_++];
    }

private:
    void take() {
        at_ = count_ = 0;
        const int from = static_cast<int>(i_);
        if (line_[i_] != '%' || i_ + 2 >= line_.size()) {
            cells_[count_++] = {line_[i_], from, true, shows(line_[i_])};
            ++i_;
            return;
        }
        if (const auto value = codeValue(line_[i_ + 1], line_[i_ + 2])) {
            const ValueTraits& t = traits(*value);
            for (int n = 0; n < t.cells; ++n) {
                cells_[count_++] = {'v', from, false, t.shows};
            }
        } else {
            for (std::size_t j = i_; j < i_ + 3; ++j) {
                cells_[count_++] = {line_[j], static_cast<int>(j), true, shows(line_[j])};
            }
        }
        i_ += 3;
    }

    std::string_view line_;
    std::size_t i_ = 0;
    std::array<Cell, 3> cells_{};
    int count_ = 0;
    int at_ = 0;
};

// A few cells ahead of a stream.
template <typename Source> class Lookahead {
public:
    explicit Lookahead(Source& source) : source_(source) {}

    const Cell* at(std::size_t k) {
        while (count_ <= k) {
            const Cell* cell = source_.next();
            if (cell == nullptr) {
                return nullptr;
            }
            ring_[(first_ + count_++) % ring_.size()] = *cell;
        }
        return &ring_[(first_ + k) % ring_.size()];
    }
    void pop() {
        first_ = (first_ + 1) % ring_.size();
        --count_;
    }

private:
    Source& source_;
    std::array<Cell, 4> ring_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// ActionMCI's output behind the "^0".
class ActionMciCells {
public:
    explicit ActionMciCells(std::string_view line) : mci_(line), in_(mci_) {}

    const Cell* next() {
        if (prefix_ < ColourPrefix.size()) {
            cell_ = {ColourPrefix[prefix_++], -1, true};
            return &cell_;
        }
        while (nameAt_ == name_.size()) {
            const Cell* c = in_.at(0);
            if (c == nullptr) {
                return nullptr;
            }
            if (!(c->typed && c->c == '%')) {
                cell_ = *c;
                in_.pop();
                return &cell_;
            }
            const int from = c->from;
            const Cell* letter = in_.at(1);
            std::optional<std::string_view> name;
            if (letter != nullptr && letter->typed) {
                const char code[] = {'%', letter->c};
                name = PlaceholderWord(std::string_view(code, sizeof code));
            }
            in_.pop();
            if (name) {
                in_.pop();
                name_ = *name;
                nameAt_ = 0;
                nameFrom_ = from;
            }
        }
        cell_ = {name_[nameAt_++], nameFrom_, false};
        return &cell_;
    }

private:
    MciCells mci_;
    Lookahead<MciCells> in_;
    std::size_t prefix_ = 0;
    std::string_view name_;
    std::size_t nameAt_ = 0;
    int nameFrom_ = 0;
    Cell cell_{};
};

// A line up to this long is read uncut through the same passes as above, in memory kept from
// line to line; a longer one a cell at a time.
constexpr std::size_t UncutInCells = 4096;

// display() fed a cell at a time, behind "^0".
class PlainDisplay {
public:
    PlainDisplay() {
        for (const char c : ColourPrefix) {
            push(c, true);
        }
    }

    // Typed characters that are none of ^, | and %: only right behind a ^ or | do digits
    // count for more than themselves.
    void pushPlain(std::string_view run) {
        while (!run.empty() && state_ != State::Idle) {
            push(run.front(), true);
            run.remove_prefix(1);
        }
        shown_ += run.size();
    }

    // The characters of a name put in: none is typed, so none begins a colour.
    void pushName(std::string_view name) {
        if (!name.empty()) {
            push(name.front(), false);
            shown_ += name.size() - 1;
        }
    }

    // `visible` false for a cell that prints nothing.
    void push(char c, bool typed, bool visible = true) {
        const bool digit = typed && isDigit(c);
        switch (state_) {
        case State::Caret:
            state_ = State::Idle;
            if (digit) {
                return;
            }
            ++shown_;
            break;
        case State::Pipe:
            if (digit) {
                tens_ = c;
                state_ = State::PipeTens;
                return;
            }
            state_ = State::Idle;
            ++shown_;
            break;
        case State::PipeTens:
            state_ = State::Idle;
            if (digit) {
                if ((tens_ - '0') * 10 + c - '0' >= 24 && !noColour_) {
                    noColour_ = std::array<char, 2>{tens_, c};
                }
                return;
            }
            shown_ += 2;
            break;
        case State::Idle:
            break;
        }
        if (typed && c == '^') {
            state_ = State::Caret;
        } else if (typed && c == '|') {
            state_ = State::Pipe;
        } else {
            shown_ += visible ? 1 : 0;
        }
    }

    std::size_t shown() const {
        return shown_ + (state_ == State::PipeTens ? 2 : state_ == State::Idle ? 0 : 1);
    }
    // The two digits of the first |24 to |99.
    const std::optional<std::array<char, 2>>& noColour() const { return noColour_; }

private:
    enum class State { Idle, Caret, Pipe, PipeTens };
    State state_ = State::Idle;
    std::size_t shown_ = 0;
    char tens_ = 0;
    std::optional<std::array<char, 2>> noColour_;
};

// As display(): the characters that show, of the whole line read without any 160.
std::size_t shownUncut(std::string_view line) {
    if (line.size() <= UncutInCells) {
        thread_local Cells afterMci;
        mci(line, afterMci);
        // ActionMCI's output counted as it comes.
        PlainDisplay shown;
        for (std::size_t i = 0; i < afterMci.size(); ++i) {
            const Cell& cell = afterMci[i];
            if (!isTyped(afterMci, i, '%')) {
                shown.push(cell.c, cell.typed, cell.shows);
            } else if (const auto name = nameFor(afterMci, i)) {
                shown.pushName(*name);
                ++i;
            }
        }
        return shown.shown();
    }
    ActionMciCells cells(line);
    Lookahead<ActionMciCells> in(cells);
    const auto typedDigit = [&](std::size_t k) {
        const Cell* c = in.at(k);
        return c != nullptr && c->typed && isDigit(c->c);
    };
    std::size_t shown = 0;
    while (const Cell* c = in.at(0)) {
        const Cell cell = *c;
        std::size_t taken = 1;
        if (cell.typed && cell.c == '^' && typedDigit(1)) {
            taken = 2;
        } else if (cell.typed && cell.c == '|' && typedDigit(1) && typedDigit(2)) {
            taken = 3;
        } else {
            shown += cell.shows ? 1 : 0;
        }
        for (std::size_t n = 0; n < taken; ++n) {
            in.pop();
        }
    }
    return shown;
}

// Lost characters are those that show: colour codes cost callers nothing. Nothing is lost
// where no store into 160 characters cut anything.
void cellCutNote(std::string_view line, const Reading& r, std::size_t kept,
                 ReadingNoteList& notes) {
    if (line.size() <= RenegadeLineLength && r.reach == Nowhere) {
        return;
    }
    const std::size_t whole = shownUncut(line);
    if (whole > kept) {
        const std::size_t lost = whole - kept;
        cutNote(notes, lost);
    }
}

// A code that the 160 of the read cuts in two is no code to MCI: its first part is read as
// a placeholder or a dropped %. Gives where it starts, if it does.
std::optional<std::size_t> splitCode(std::string_view line) {
    if (line.size() <= RenegadeLineLength) {
        return std::nullopt;
    }
    // MCI's walk over the bytes it reads with two more behind the 160; only the last code
    // it takes can stand across the 160.
    const std::string_view read = line.substr(0, RenegadeLineLength + 2);
    std::optional<std::size_t> last;
    for (std::size_t i = read.find('%'); i != std::string_view::npos && i + 2 < read.size();
         i = read.find('%', i + 3)) {
        if (codeValue(read[i + 1], read[i + 2])) {
            last = i;
        }
    }
    if (last && *last + 3 > RenegadeLineLength) {
        return last;
    }
    return std::nullopt;
}

void splitNote(std::string_view line, std::size_t at, ReadingNoteList& notes) {
    const std::string code = quoted(line, at, 3);
    std::string instead = "callers see nothing of it.";
    if (at + 1 < RenegadeLineLength) {
        const auto word = PlaceholderWord(line.substr(at, 2));
        instead = "callers see " + (word ? std::string(*word) : quoted(line, at + 1, 1)) +
                  " in its place.";
    }
    notes.add(ReadingNote{NoteKind::Split, "Renegade's 160 cuts " + code + " in two: " + instead});
}

void codeNote(std::string_view kept, const Reading& r, ReadingNoteList& notes) {
    for (const CodeAt& code : r.codes) {
        const ValueTraits& t = traits(code.value);
        if (!t.secret && r.reaches(code.from)) {
            notes.add(NoteKind::Code, [&](std::string& text) {
                appendQuoted(text, kept, static_cast<std::size_t>(code.from), 3);
                text += " is one of Renegade's own codes: ";
                text += t.said;
            });
            return;
        }
    }
}

void percentNote(std::string_view kept, const Reading& r, std::optional<std::size_t> split,
                 ReadingNoteList& notes) {
    for (const int from : r.dropped) {
        const auto at = static_cast<std::size_t>(from);
        if (at != split && r.reaches(from)) {
            droppedNote(notes, kept, at);
            return;
        }
    }
}

// The same reading of a line in which MCI takes no code and nothing moves the cursor or is a
// tab, as most lines are: MCI then hands the line on as it is, so what reaches callers is
// worked out on its bytes, without cells.

// What ActionMCI makes of the bytes, into `d`, keeping `limit` characters.
struct PlainNames {
    int reach = Nowhere;                // where the first character lost comes from
    std::optional<std::size_t> dropped; // the first % dropped
};

constexpr std::array<bool, 256> PlainStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : std::string_view("%^|")) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    return stops;
}();

// The name ActionMCI puts in for a % and each character behind it.
const std::array<std::optional<std::string_view>, 256> PlaceholderWords = [] {
    std::array<std::optional<std::string_view>, 256> words;
    for (std::size_t c = 0; c < words.size(); ++c) {
        const char code[] = {'%', static_cast<char>(c)};
        words[c] = PlaceholderWord(std::string_view(code, sizeof code));
    }
    return words;
}();

PlainNames plainNames(std::string_view text, std::size_t limit, PlainDisplay& d) {
    PlainNames names;
    std::size_t cells = 0;
    for (std::size_t j = 0; j < text.size();) {
        std::size_t run = j;
        while (run < text.size() && !PlainStops[static_cast<unsigned char>(text[run])]) {
            ++run;
        }
        const std::size_t room = limit - cells;
        if (run - j > room) {
            d.pushPlain(text.substr(j, room));
            names.reach = static_cast<int>(j + room);
            return names;
        }
        d.pushPlain(text.substr(j, run - j));
        cells += run - j;
        j = run;
        if (j == text.size()) {
            break;
        }
        const char c = text[j];
        if (c != '%') {
            if (cells == limit) {
                names.reach = static_cast<int>(j);
                return names;
            }
            d.push(c, true);
            ++cells;
            ++j;
            continue;
        }
        const std::optional<std::string_view> word =
            j + 1 < text.size() ? PlaceholderWords[static_cast<unsigned char>(text[j + 1])]
                                : std::nullopt;
        if (!word) {
            names.dropped = names.dropped ? names.dropped : j;
            ++j;
            continue;
        }
        if (word->size() > limit - cells) {
            d.pushName(word->substr(0, limit - cells));
            names.reach = static_cast<int>(j);
            return names;
        }
        d.pushName(*word);
        cells += word->size();
        j += 2;
    }
    return names;
}

// Eight bytes of a line at a time, each byte's answer in its top bit: tests by arithmetic,
// with no carry from one byte into the next, so that they hold on any host and compiler.
namespace bytes8 {
using Word = std::uint64_t;
constexpr Word Ones = 0x0101010101010101ULL;
constexpr Word Tops = 0x8080808080808080ULL;
constexpr Word Lows = 0x7F7F7F7F7F7F7F7FULL;

Word load(const char* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}
constexpr Word equal(Word w, char c) {
    const Word t = w ^ (Ones * static_cast<unsigned char>(c));
    return ~(((t & Lows) + Lows) | t) & Tops;
}
} // namespace bytes8

bool isPipeCode(std::string_view line, std::size_t i) {
    return line[i] == '|' && isDigit(line[i + 1]) && isDigit(line[i + 2]);
}

// The first |24 to |99 wholly within the first `size` bytes.
std::optional<std::size_t> noColourBefore(std::string_view line, std::size_t size) {
    for (std::size_t i = 0; i + 2 < size; ++i) {
        if (isPipeCode(line, i) && (line[i + 1] - '0') * 10 + line[i + 2] - '0' >= 24) {
            return i;
        }
    }
    return std::nullopt;
}

// Gives each % of `text`, a start of the marked line, to `each` in turn while it says true;
// false when it said false. The marks know where the %s of the first bytes are.
template <typename Each>
bool forEachPercent(std::string_view text, const LineMarks& marks, Each each) {
    const std::size_t marked = std::min(text.size(), 64 * marks.percents.size());
    for (std::size_t w = 0; 64 * w < marked; ++w) {
        std::uint64_t bits = marks.percents[w];
        if (marked - 64 * w < 64) {
            bits &= (std::uint64_t{1} << (marked - 64 * w)) - 1;
        }
        for (; bits != 0; bits &= bits - 1) {
            if (!each(64 * w + static_cast<std::size_t>(std::countr_zero(bits)))) {
                return false;
            }
        }
    }
    for (std::size_t i = text.find('%', marked); i != std::string_view::npos;
         i = text.find('%', i + 1)) {
        if (!each(i)) {
            return false;
        }
    }
    return true;
}

// The notes for a plain line in which no dropped % stands inside a ^n or |nn: then each
// character's place among ActionMCI's output follows from the names and dropped %s before
// it, and what shows from the colours, each of which is one whatever stands around it, since
// only digits follow its start.
void markedLineNotes(std::string_view line, std::size_t room, const LineMarks& marks,
                     ReadingNoteList& notes) {
    const std::string_view kept = line.substr(0, std::min(line.size(), RenegadeLineLength));
    const auto signedRoom = static_cast<std::ptrdiff_t>(room);
    std::ptrdiff_t keptGrowth = 0; // before the byte looked at
    std::size_t cut = kept.size(); // the bytes that reach callers, then part of a name
    bool lost = false;
    std::optional<std::size_t> dropped;
    // Whether the byte at `at` still has room; else the first that has none is the cut.
    const auto fits = [&](std::size_t at) {
        if (signedRoom - keptGrowth < static_cast<std::ptrdiff_t>(at)) {
            cut = static_cast<std::size_t>(signedRoom - keptGrowth);
            lost = true;
            return false;
        }
        return true;
    };
    // Each % of the kept part in turn; false once one takes what room is left.
    const auto percent = [&](std::size_t at) {
        if (!fits(at)) {
            return false;
        }
        const auto& word = at + 1 < kept.size()
                               ? PlaceholderWords[static_cast<unsigned char>(kept[at + 1])]
                               : std::nullopt;
        if (!word) {
            dropped = dropped ? dropped : at;
            --keptGrowth;
            return true;
        }
        const auto name = static_cast<std::ptrdiff_t>(word->size());
        if (static_cast<std::ptrdiff_t>(at) + keptGrowth + name > signedRoom) {
            cut = at;
            lost = true;
            return false;
        }
        keptGrowth += name - 2;
        return true;
    };
    if (forEachPercent(kept, marks, percent)) {
        fits(kept.size());
    }
    const std::size_t shownCount =
        (lost ? room
              : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kept.size()) + keptGrowth)) -
        HiddenBefore(marks, cut);
    if (line.size() > RenegadeLineLength || lost) {
        const std::size_t whole =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.size()) + marks.growth);
        if (whole > shownCount) {
            cutNote(notes, whole - shownCount);
        }
    }
    if (dropped) {
        droppedNote(notes, kept, *dropped);
    }
    if (marks.noColourKept) {
        if (const auto at = noColourBefore(line, cut)) {
            pipeNote(notes, line[*at + 1], line[*at + 2]);
        }
    }
}

// Whether MCI takes a code anywhere in the line. It looks at a % only with two characters
// behind it, and goes on behind those three.
bool mciTakesCode(std::string_view line, const LineMarks& marks) {
    std::size_t mciFrom = 0;
    return !forEachPercent(line, marks, [&](std::size_t i) {
        if (i >= mciFrom && i + 2 < line.size()) {
            if (codeValue(line[i + 1], line[i + 2])) {
                return false;
            }
            mciFrom = i + 3;
        }
        return true;
    });
}

// Whether a dropped % stands right behind a ^, a | or a | and its digit.
bool percentInColour(std::string_view line, const LineMarks& marks) {
    return !forEachPercent(line, marks, [&](std::size_t i) {
        if (i + 1 < line.size() && PlaceholderWords[static_cast<unsigned char>(line[i + 1])]) {
            return true;
        }
        const char before = i >= 1 ? line[i - 1] : '\0';
        return !(before == '^' || before == '|' ||
                 (isDigit(before) && i >= 2 && line[i - 2] == '|'));
    });
}

// Whether a %, a | or a tab is in the line.
bool holdsCodeOrTab(std::string_view line) {
    using namespace bytes8;
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        const Word w = load(line.data() + i);
        if ((equal(w, '%') | equal(w, '|') | equal(w, '\t')) != 0) {
            return true;
        }
    }
    return std::any_of(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(),
                       [](char c) { return c == '%' || c == '|' || c == '\t'; });
}

// The notes for a line in which MCI takes no code and nothing moves the cursor or is a tab;
// false when the line is not one.
bool plainReadingNotes(std::string_view line, int k, ReadingNoteList& notes) {
    if (k == 1 && line.starts_with(':')) {
        return false;
    }
    thread_local LineMarks marks;
    MarkLine(line, marks);
    if (marks.stops || (marks.maybeCode && mciTakesCode(line, marks))) {
        return false;
    }
    // The sender's and receiver's lines are stored again with the "^0" in front.
    const std::size_t room =
        k == 2 || k == 3 ? RenegadeLineLength - ColourPrefix.size() : RenegadeLineLength;
    // The colours can be counted on the bytes unless a dropped %, which shows nothing, stands
    // behind a ^, a | or a | and its digit, joining that to the digit behind it.
    if (!marks.dropped || !percentInColour(line, marks)) {
        markedLineNotes(line, room, marks, notes);
        return true;
    }
    const std::string_view kept = line.substr(0, std::min(line.size(), RenegadeLineLength));
    PlainDisplay shown;
    const PlainNames names = plainNames(kept, room, shown);
    if (line.size() > RenegadeLineLength || names.reach != Nowhere) {
        PlainDisplay whole;
        plainNames(line, std::string_view::npos, whole);
        if (whole.shown() > shown.shown()) {
            const std::size_t lost = whole.shown() - shown.shown();
            cutNote(notes, lost);
        }
    }
    // A dropped % shows nothing itself: it reaches callers if it lies before the cut.
    if (names.dropped) {
        droppedNote(notes, kept, *names.dropped);
    }
    if (const auto& digits = shown.noColour()) {
        pipeNote(notes, (*digits)[0], (*digits)[1]);
    }
    return true;
}

// The reading a character at a time, into `notes`.
void notesByCells(std::string_view line, int k, ReadingNoteList& notes) {
    const std::string_view kept = line.substr(0, std::min(line.size(), RenegadeLineLength));
    thread_local Reading r;
    throughTeleconference(line, k, r);
    secretNotes(kept, r, notes);
    if (r.exec) {
        // Nothing of it is shown: the rest goes to the door as typed, codes put in.
        notes.add(NoteKind::Exec, [](std::string& text) {
            text += "Renegade runs a door (:EXEC) instead of showing this line.";
        });
        return;
    }
    const Display d = display(r.shown);
    cellCutNote(line, r, d.shown, notes);
    const std::optional<std::size_t> split = splitCode(line);
    if (split && r.reaches(static_cast<int>(*split))) {
        splitNote(line, *split, notes);
    }
    codeNote(kept, r, notes);
    percentNote(kept, r, split, notes);
    if (d.noColour) {
        // As Renegade reads it: an empty value between its characters counts for nothing.
        pipeNote(notes, r.shown[*d.noColour + 1].c, r.shown[*d.noColour + 2].c);
    }
    if (d.tab) {
        notes.add(NoteKind::Tab, [](std::string& text) {
            text += "Renegade sends a tab as it is: callers' terminals move to the next tab stop.";
        });
    }
}

} // namespace

bool IsRenegadeCode(char letter, char second) {
    return codeValue(letter, second).has_value();
}

std::vector<ReadingNote> ReadingNoteList::notes() const {
    std::vector<ReadingNote> all;
    for (std::size_t i = 0; i < size(); ++i) {
        all.push_back({(*this)[i].kind, std::string((*this)[i].text)});
    }
    return all;
}

std::vector<ReadingNote> RenegadeReadingNotes(std::string_view line, int k) {
    ReadingNoteList notes;
    RenegadeReadingNotes(line, k, notes);
    return notes.notes();
}

void RenegadeReadingNotes(std::string_view line, int k, ReadingNoteList& notes) {
    notes.clear();
    // Nearly every line of a list: no code, nothing that a 160 could cut with the "^0" in
    // front, no door. Such a line reaches callers as it is previewed.
    if (line.size() + ColourPrefix.size() <= RenegadeLineLength && !holdsCodeOrTab(line) &&
        (k != 1 || !line.starts_with(':'))) {
        return;
    }
    if (!plainReadingNotes(line, k, notes)) {
        notesByCells(line, k, notes);
    }
}

std::vector<ReadingNote> RenegadeReadingNotesByCells(std::string_view line, int k) {
    ReadingNoteList notes;
    notesByCells(line, k, notes);
    return notes.notes();
}

bool IsTeleconferenceCommand(std::string_view name) {
    // Looked at for every record `tovik check` reads: only the commands that start with the
    // name's first character, compared a character at a time.
    static constexpr auto ByFirst = [] {
        std::array<std::uint32_t, 128> commands{}; // bit n: TeleconferenceCommands[n]
        for (std::size_t n = 0; n < TeleconferenceCommands.size(); ++n) {
            commands[static_cast<unsigned char>(TeleconferenceCommands[n].word.front())] |=
                std::uint32_t{1} << n;
        }
        return commands;
    }();
    if (name.empty()) {
        return false;
    }
    const auto first = static_cast<unsigned char>(UpperBytes[static_cast<unsigned char>(name[0])]);
    for (std::uint32_t bits = first < ByFirst.size() ? ByFirst[first] : 0; bits != 0;
         bits &= bits - 1) {
        const TeleconferenceCommand& command =
            TeleconferenceCommands[static_cast<std::size_t>(std::countr_zero(bits))];
        if (name.size() >= command.word.size() &&
            (command.byPrefix || name.size() == command.word.size()) &&
            std::equal(command.word.begin(), command.word.end(), name.begin(), [](char w, char c) {
                return w == UpperBytes[static_cast<unsigned char>(c)];
            })) {
            return true;
        }
    }
    return false;
}

std::string TeleconferenceCommandNote(std::string_view name) {
    return "/" + DosUpper(name) +
           " in the teleconference will run this action, not its own command.";
}

void WarnOfTeleconferenceCommand(Console& console, std::string_view name) {
    if (IsTeleconferenceCommand(name)) {
        console.setForeground(11);
        console.writeLine(TeleconferenceCommandNote(name));
        console.setForeground(3);
    }
}

bool ConfirmSecrets(Console& console, PromptState& prompts, const ActionLines& lines) {
    std::vector<std::string> secrets;
    for (int k = 1; k <= 4; ++k) {
        for (const ReadingNote& note : RenegadeReadingNotes(lines.Line(k), k)) {
            if (note.kind == NoteKind::Secret) {
                secrets.push_back("Line " + std::to_string(k) + ": " + note.text);
            }
        }
    }
    if (secrets.empty()) {
        return true;
    }
    if (console.cursorCol() != 1) {
        console.endLine();
    }
    console.setColor(FailureColour, 0);
    for (const std::string& secret : secrets) {
        console.writeLine(secret);
    }
    console.setColor(3, 0);
    console.write(secrets.size() == 1 ? "Give the password away all the same? "
                                      : "Give the passwords away all the same? ");
    prompts.yesNoAnswer = 2;
    YesNoPrompt(console, prompts);
    return prompts.yesNoAnswer == 1;
}

} // namespace tovik
