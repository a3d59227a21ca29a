#include "shell/check_list.h"

#include "commands/renegade_reading.h"
#include "platform/dos/dos_io.h"
#include "platform/screen/ansi_screen.h"
#include "platform/screen/cp437.h"
#include "shell/drive_advice.h"
#include "shell/program_file.h"
#include "shell/user_record.h"
#include "state/renegade_files.h"
#include "store/list_scan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace tovik {
namespace {

// How many of the bytes from the start are printable ASCII, looked at eight at a time.
std::size_t printableRun(std::string_view bytes) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Tops = 0x8080808080808080ULL;
    const auto printable = [&](std::size_t at) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + at, sizeof w);
        // A byte below 0x20, or of 0x7F and above: no carry crosses a byte in either test.
        const std::uint64_t low = ((w & ~Tops) + Ones * (0x80 - 0x20)) | w;
        const std::uint64_t high = ((w & ~Tops) + Ones * (0x80 - 0x7F)) | w;
        return ((~low | high) & Tops) == 0;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        if (!printable(i)) {
            break;
        }
    }
    // The last bytes as one word that overlaps the ones before: most texts are printable.
    if (i + 8 > bytes.size() && bytes.size() >= 8 && printable(bytes.size() - 8)) {
        return bytes.size();
    }
    while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) >= 0x20 &&
           static_cast<std::uint8_t>(bytes[i]) < 0x7F) {
        ++i;
    }
    return i;
}

// List bytes are code page 437: shown as their glyphs, so that no byte of a list reaches
// the terminal as a control code.
void appendShown(std::string& text, std::string_view bytes) {
    while (!bytes.empty()) {
        // Printable ASCII is its own glyph: copied a run at a time.
        const std::size_t run = printableRun(bytes);
        text.append(bytes.substr(0, run));
        if (run == bytes.size()) {
            return;
        }
        AppendUtf8(text, cp437ToUnicode(static_cast<std::uint8_t>(bytes[run])));
        bytes.remove_prefix(run + 1);
    }
}

void appendNumber(std::string& text, std::size_t n) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
    // A pointer and a length: a pair of pointers takes the string's slower replace.
    text.append(digits, static_cast<std::size_t>(end - digits));
}

// A host path is the user's own text (UTF-8, as the shell gave it): shown as it is, but for
// control bytes, which never reach the terminal.
std::string hostShown(std::string_view path) {
    std::string text(path);
    for (char& c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return text;
}

void appendPlural(std::string& text, std::size_t n, std::string_view word) {
    appendNumber(text, n);
    text += ' ';
    text += word;
    if (n != 1) {
        text += 's';
    }
}

std::string plural(std::size_t n, std::string_view word) {
    std::string text;
    appendPlural(text, n, word);
    return text;
}

// What a finding means, and for those the correction mends, what it would change.
void appendDescription(std::string& text, const ListFinding& f) {
    switch (f.kind) {
    case FindingKind::BadNameCharacter:
        text += "bad action name: it holds a blank, ^, % or | (fatal)";
        return;
    case FindingKind::BadNameLength:
        text += f.nameLine.empty() ? "bad action name: the name line is empty (fatal)"
                                   : "bad action name: longer than 15 characters (fatal)";
        return;
    case FindingKind::NameNotCanonical:
        text += "name not in upper case or with blanks around it; the correction writes it as ";
        appendShown(text, CanonicalName(f.nameLine).substr(0, MaxNameLength));
        return;
    case FindingKind::LineTooLong:
        text += "action line ";
        appendNumber(text, static_cast<std::size_t>(f.number));
        text += " has ";
        appendNumber(text, f.length);
        text += " characters; the correction cuts it to 256";
        return;
    case FindingKind::LineNotStorable:
        text += "action line ";
        appendNumber(text, static_cast<std::size_t>(f.number));
        text += " holds a CR or ends in a line feed that would run into the next record; the "
                "correction drops it";
        return;
    case FindingKind::Duplicate:
        text += "duplicated: the name of the record on line ";
        appendNumber(text, static_cast<std::size_t>(f.earlierLine));
        if (f.number > 1) {
            text += " and ";
            appendPlural(text, static_cast<std::size_t>(f.number - 1), "more");
        }
        text += " (fatal)";
        return;
    case FindingKind::CutShort:
        text += "the file ends after ";
        appendPlural(text, static_cast<std::size_t>(f.number), "action line");
        text += " of 4 (fatal)";
        return;
    case FindingKind::OverCapacity:
        text += "more than the 2000 actions a list can hold (fatal)";
        return;
    }
}

// Each line of the report ends with a tag naming the kind of finding, as a linter's does,
// so that a script can pick out the kinds it cares about.
struct FindingTag {
    FindingKind kind;
    std::string_view tag;
};

constexpr std::array<FindingTag, 8> FindingTags{{
    {FindingKind::BadNameCharacter, "name-char"},
    {FindingKind::BadNameLength, "name-length"},
    {FindingKind::NameNotCanonical, "name-case"},
    {FindingKind::LineTooLong, "too-long"},
    {FindingKind::LineNotStorable, "line-end"},
    {FindingKind::Duplicate, "duplicate"},
    {FindingKind::CutShort, "cut-short"},
    {FindingKind::OverCapacity, "capacity"},
}};

struct NoteTag {
    NoteKind kind;
    std::string_view tag;
};

constexpr std::array<NoteTag, 8> NoteTags{{
    {NoteKind::Secret, "secret"},
    {NoteKind::Cut, "cut"},
    {NoteKind::Split, "split"},
    {NoteKind::Exec, "exec"},
    {NoteKind::Code, "code"},
    {NoteKind::Percent, "percent"},
    {NoteKind::Pipe, "pipe"},
    {NoteKind::Tab, "tab"},
}};

constexpr std::string_view CommandTag = "command";
constexpr std::string_view CtrlZTag = "ctrl-z";

// A report line's tag is framed in a small buffer of its own.
constexpr std::size_t MaxTagLength = 16;
static_assert(std::all_of(FindingTags.begin(), FindingTags.end(),
                          [](const FindingTag& t) { return t.tag.size() <= MaxTagLength; }) &&
              std::all_of(NoteTags.begin(), NoteTags.end(),
                          [](const NoteTag& t) { return t.tag.size() <= MaxTagLength; }) &&
              CommandTag.size() <= MaxTagLength && CtrlZTag.size() <= MaxTagLength);

template <typename Table, typename Kind> std::string_view tagOf(const Table& table, Kind kind) {
    return std::find_if(table.begin(), table.end(),
                        [kind](const auto& t) { return t.kind == kind; })
        ->tag;
}

// A name is cut in a report beyond this many characters, its length said: a name line may
// be a whole file without a line end.
constexpr std::size_t ShownNameLength = 40;

void appendShownName(std::string& text, std::string_view name) {
    appendShown(text, name.substr(0, ShownNameLength));
    if (name.size() > ShownNameLength) {
        text += "... (";
        appendPlural(text, name.size(), "character");
        text += ')';
    }
}

// One line of the report: where in the file, about which record, what. It is written into
// the block to be sent as it comes, and moved only when it came out of order.
struct Entry {
    int line;
    std::string_view tag;
    bool fatal = false;
    int rank = 2; // on one line: fatal faults, then what the correction mends, then notes
    std::size_t from = 0;
    std::size_t length = 0;
};

bool before(const Entry& a, const Entry& b) {
    return a.line < b.line || (a.line == b.line && a.rank < b.rank);
}

// A note's sentence in the report stops short of its full stop, where the tag follows.
void appendSentence(std::string& text, std::string_view note) {
    if (note.ends_with('.')) {
        note.remove_suffix(1);
    }
    appendShown(text, note);
}

// Which action line a note is about comes after it, so that a number the note starts with
// comes first.
void appendNoteText(std::string& text, std::string_view note, int k) {
    static constexpr std::array<std::string_view, 4> ActionLines{
        " (action line 1)", " (action line 2)", " (action line 3)", " (action line 4)"};
    appendSentence(text, note);
    text += ActionLines[static_cast<std::size_t>(k - 1)];
}

// The report of one list, written a record at a time: a record's fatal faults come to light
// at its end (cut short, duplicated), and they come first on their line.
class Report {
public:
    Report(std::string_view path, const CheckOutput& output)
        : pathColon_(hostShown(path) + ':'), output_(output) {}

    bool written() const { return written_; }

    // An entry of the record whose name line is `nameLine`, its what written by `what` into
    // the text it is given.
    template <typename What> void add(int nameLine, std::string_view name, Entry entry, What what) {
        if (!written_) {
            return;
        }
        if (nameLine != nameLine_) {
            endRecord();
            nameLine_ = nameLine;
            // Framed as every line of the record shows it.
            name_.assign(": ");
            appendShownName(name_, name);
            name_ += ": ";
        }
        entry.from = chunk_.size();
        chunk_ += pathColon_;
        appendNumber(chunk_, static_cast<std::size_t>(entry.line));
        chunk_ += name_;
        what(chunk_);
        appendTag(entry.tag);
        entry.length = chunk_.size() - entry.from;
        inOrder_ = inOrder_ && (entries_.empty() || !before(entry, entries_.back()));
        entries_.push_back(entry);
        ++findings_;
        fatal_ += entry.fatal ? 1 : 0;
    }

    // A line about the file as a whole, after every record's.
    void addAtEnd(int line, std::string_view what, std::string_view tag) {
        endRecord();
        nameLine_ = 0;
        chunk_ += pathColon_;
        appendNumber(chunk_, static_cast<std::size_t>(line));
        chunk_ += ": ";
        chunk_ += what;
        appendTag(tag);
        ++findings_;
    }

    CheckEnd finish(int actions) {
        endRecord();
        CheckEnd end{.status = findings_ == 0 ? 0 : 1, .findings = findings_, .fatal = fatal_};
        if (written_) {
            chunk_ += pathColon_ + " " + plural(static_cast<std::size_t>(actions), "action") +
                      ", " +
                      (findings_ == 0 ? std::string("no findings")
                                      : plural(static_cast<std::size_t>(findings_), "finding") +
                                            " (" + std::to_string(fatal_) + " fatal)") +
                      "\n";
            send();
        }
        end.written = written_;
        return end;
    }

private:
    // A record's lines are sent in blocks: one call per line would cost more than the line.
    static constexpr std::size_t Block = 64 * 1024;

    // The tag and the line's end in one append.
    void appendTag(std::string_view name) {
        char tag[MaxTagLength + 4];
        const std::size_t tagLength = name.size() + 4;
        tag[0] = ' ';
        tag[1] = '[';
        std::memcpy(tag + 2, name.data(), name.size());
        std::memcpy(tag + 2 + name.size(), "]\n", 2);
        chunk_.append(tag, tagLength);
    }

    void endRecord() {
        if (!inOrder_) {
            reorder();
        }
        entries_.clear();
        inOrder_ = true;
        if (chunk_.size() >= Block) {
            send();
        }
    }

    // The record's lines, all at the block's end, put in order.
    void reorder() {
        // A stable insertion sort: a record has a few entries, and std::stable_sort would
        // take a buffer from the heap for each.
        for (std::size_t i = 1; i < entries_.size(); ++i) {
            const Entry entry = entries_[i];
            std::size_t j = i;
            for (; j > 0 && before(entry, entries_[j - 1]); --j) {
                entries_[j] = entries_[j - 1];
            }
            entries_[j] = entry;
        }
        const std::size_t start =
            std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.from < b.from;
            })->from;
        lines_.assign(chunk_, start);
        chunk_.resize(start);
        for (const Entry& entry : entries_) {
            chunk_.append(lines_, entry.from - start, entry.length);
        }
    }

    void send() {
        written_ = written_ && output_.out(chunk_);
        chunk_.clear();
    }

    std::string pathColon_; // the path as shown, and the colon behind it in every line
    const CheckOutput& output_;
    int nameLine_ = 0;
    std::string name_;
    std::vector<Entry> entries_; // the record's, their lines at the block's end
    bool inOrder_ = true;
    std::string lines_; // the record's lines while they are put in order
    std::string chunk_;
    int findings_ = 0;
    int fatal_ = 0;
    bool written_ = true;
};

// The name line of the record a finding is about: a text line's findings say which of its
// lines, the others are about the name line itself.
int recordLine(const ListFinding& f) {
    const bool textLine =
        f.kind == FindingKind::LineTooLong || f.kind == FindingKind::LineNotStorable;
    return textLine ? f.lineNumber - f.number : f.lineNumber;
}

CheckEnd unreadable(const IoError& error, const CheckOutput& output) {
    output.err("tovik: " + error.message() + "\n");
    return CheckEnd{.status = 2};
}

CheckEnd noList(const std::string& why, const CheckOutput& output) {
    output.err("tovik: " + why + "\n");
    return CheckEnd{.status = 2};
}

std::optional<HostFile> openList(const std::string& path, IoError& error) {
    if (path == StandardInputName || HostFile::namesStandardInput(path)) {
        return HostFile::standardInput(path, error);
    }
    return HostFile::open(path, HostFile::Mode::Read, error);
}

// Gathers a report whole.
template <typename Check> CheckResult gathered(Check check) {
    CheckResult result;
    const CheckOutput output{.out =
                                 [&](std::string_view text) {
                                     result.out += text;
                                     return true;
                                 },
                             .err = [&](std::string_view text) { result.err += text; }};
    const CheckEnd end = check(output);
    result.status = end.status;
    result.findings = end.findings;
    result.fatal = end.fatal;
    return result;
}

// Where start-up would find the board's list: the configuration, RENEGADE.DAT, the version.
// The record start-up would use: the program file's, else the user's own file's.
std::optional<ConfigRecord> findRecord(const std::string& programPath,
                                       const std::string& userRecordPath, std::string& why) {
    IoError error;
    const auto info = ReadProgramFile(programPath, error);
    if (!info) {
        why = error.message();
        return std::nullopt;
    }
    if (info->State == RecordState::Present) {
        return info->Record;
    }
    if (info->State == RecordState::Absent && !userRecordPath.empty()) {
        const auto own = ReadUserRecord(userRecordPath, error);
        if (!own) {
            why = error.message();
            return std::nullopt;
        }
        if (own->State == UserRecordState::Present) {
            return own->Record;
        }
    }
    why = "no configuration in " + programPath +
          (userRecordPath.empty() ? std::string() : " or " + userRecordPath) +
          "; set one up in tovik's Setup, or name the list: tovik check FILE";
    return std::nullopt;
}

std::optional<std::string> boardListDosName(const DosView& dos, const std::string& programPath,
                                            const std::string& userRecordPath, std::string& why) {
    const auto record = findRecord(programPath, userRecordPath, why);
    if (!record) {
        return std::nullopt;
    }
    IoError error;
    const std::string datName = record->RenegadePathText() + "RENEGADE.DAT";
    const auto bytes = ReadDosFileStart(dos, datName, RenegadeDatRead, error);
    if (!bytes || bytes->size() < RenegadeDatMinimum) {
        why = bytes ? "ERROR IN " + datName + "; correct the configuration in tovik's Setup"
                    : error.message() + "; " +
                          DriveAdvice(dos, record->RenegadePathText(), std::nullopt);
        return std::nullopt;
    }
    return ChooseListDir(ParseRenegadeDirs(*bytes), record->RenegadeVersion) + "ACTIONS.LST";
}

} // namespace

CheckEnd CheckListFile(const std::string& path, const CheckOutput& output) {
    IoError error;
    auto file = openList(path, error);
    if (!file) {
        return unreadable(error, output);
    }
    LineReader reader(std::move(*file));
    auto table = std::make_unique<ActionTable>();
    Report report(path, output);
    ReadingNoteList notes; // its memory used again from line to line
    const auto visit = [&](const ScannedLine& line) {
        if (!report.written()) {
            return;
        }
        // Before the upper case: IsTeleconferenceCommand takes either.
        if (line.k == 1 && IsTeleconferenceCommand(UnpaddedName(line.nameLine))) {
            report.add(line.nameLineNumber, line.nameLine, {line.nameLineNumber, CommandTag},
                       [&](std::string& text) {
                           appendSentence(text,
                                          TeleconferenceCommandNote(CanonicalName(line.nameLine)));
                       });
        }
        RenegadeReadingNotes(line.text, line.k, notes);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const ReadingNoteList::Note note = notes[i];
            report.add(line.nameLineNumber, line.nameLine,
                       {line.lineNumber, tagOf(NoteTags, note.kind)},
                       [&](std::string& text) { appendNoteText(text, note.text, line.k); });
        }
    };
    const auto found = [&](const ListFinding& finding) {
        report.add(recordLine(finding), finding.nameLine,
                   {finding.lineNumber, tagOf(FindingTags, finding.kind), finding.fatal(),
                    finding.fatal() ? 0 : 1},
                   [&](std::string& text) { appendDescription(text, finding); });
    };
    const ListScan scan = ScanActionList(reader, *table, visit, found);
    if (scan.error) {
        return unreadable(*scan.error, output);
    }
    // Records hidden behind a Ctrl-Z: a DOS copy of two files can leave one between them.
    bool hidden = false;
    std::uint64_t behind = 0;
    if (!reader.restBehindCtrlZ(hidden, behind, error)) {
        return unreadable(error, output);
    }
    if (hidden && report.written()) {
        report.addAtEnd(reader.ctrlZStartsALine() ? scan.lines + 1 : std::max(scan.lines, 1),
                        "a Ctrl-Z ends the list: nothing of the " +
                            plural(static_cast<std::size_t>(behind), "byte") +
                            " behind it is read, by Renegade or by TOVIK, and TOVIK's next "
                            "rewrite of the list drops them",
                        CtrlZTag);
    }
    return report.finish(table->Count);
}

CheckResult CheckListFile(const std::string& path) {
    return gathered([&](const CheckOutput& output) { return CheckListFile(path, output); });
}

CheckEnd CheckBoardList(const DosView& dos, const std::string& programPath,
                        const std::string& userRecordPath, const CheckOutput& output) {
    std::string why;
    const auto dosName = boardListDosName(dos, programPath, userRecordPath, why);
    if (!dosName) {
        return noList(why, output);
    }
    IoError error;
    const auto hostPath = dos.HostPath(*dosName, error);
    if (!hostPath && error.fault() == IoFault::NoDrive) {
        return noList(*dosName + " is on no drive of TOVIK_DRIVES", output);
    }
    if (!hostPath) {
        return unreadable(error, output);
    }
    return CheckListFile(hostPath->string(), output);
}

CheckResult CheckBoardList(const DosView& dos, const std::string& programPath,
                           const std::string& userRecordPath) {
    return gathered([&](const CheckOutput& output) {
        return CheckBoardList(dos, programPath, userRecordPath, output);
    });
}

} // namespace tovik
