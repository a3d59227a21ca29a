#pragma once

#include "console/choice_prompt.h"
#include "console/console.h"
#include "store/action_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// What the teleconference of the Renegade 1.19 release does with a stored action, where
// callers get something other than the preview shows. Every rule of that reading lives here.

// Renegade keeps this many characters of each line it reads.
inline constexpr std::size_t RenegadeLineLength = 160;

// What a note is about; `tovik check` names it in its tag.
enum class NoteKind {
    Secret,  // a password reaches callers
    Cut,     // characters callers lose to the 160; its text starts with their number
    Split,   // a % code cut in two by the 160
    Exec,    // the sender's line runs a door
    Code,    // one of Renegade's own %XY codes
    Percent, // a % Renegade drops
    Pipe,    // a |nn that sets no colour
    Tab,     // a tab sent as it is
};

struct ReadingNote {
    NoteKind kind;
    std::string text; // short enough for a row of the screen
    bool operator==(const ReadingNote&) const = default;
};

// The notes of one line after another, in memory used again from line to line: no string or
// vector of their own for each.
class ReadingNoteList {
public:
    struct Note {
        NoteKind kind;
        std::string_view text; // valid until the list changes
    };

    void clear() {
        notes_.clear();
        texts_.clear();
    }
    bool empty() const { return notes_.empty(); }
    std::size_t size() const { return notes_.size(); }
    Note operator[](std::size_t i) const {
        return {notes_[i].kind, std::string_view(texts_).substr(notes_[i].from, notes_[i].length)};
    }

    // A note whose text `write` appends to the string it is given.
    template <typename Write> void add(NoteKind kind, Write write) {
        const std::size_t from = texts_.size();
        write(texts_);
        notes_.push_back({kind, from, texts_.size() - from});
    }
    void add(const ReadingNote& note) {
        add(note.kind, [&](std::string& text) { text += note.text; });
    }
    std::vector<ReadingNote> notes() const;

private:
    struct Span {
        NoteKind kind;
        std::size_t from;
        std::size_t length;
    };
    std::vector<Span> notes_;
    std::string texts_;
};

// One note per difference for text line `k` (1 to 4), secrets first; none when the line
// reaches callers as the preview shows it.
std::vector<ReadingNote> RenegadeReadingNotes(std::string_view line, int k);
// The same into `notes`, which is cleared first.
void RenegadeReadingNotes(std::string_view line, int k, ReadingNoteList& notes);
// The same worked out a character at a time for every line, the slow way that the quicker
// readings of plain lines must agree with.
std::vector<ReadingNote> RenegadeReadingNotesByCells(std::string_view line, int k);

// Whether %XY (either case) is one of the codes Renegade 1.19 puts its own value in for.
bool IsRenegadeCode(char letter, char second);

// Whether callers typing /name in the teleconference would get the action instead of one of
// the teleconference's own commands.
bool IsTeleconferenceCommand(std::string_view name);
// What to tell the sysop about such a name.
std::string TeleconferenceCommandNote(std::string_view name);
// Writes that note as a line when `name` is such a command; the name stays allowed, the
// sysop may mean it. Leaves foreground 3.
void WarnOfTeleconferenceCommand(Console& console, std::string_view name);

// When a line of the action gives a password away, writes what each such line does and asks
// once more, No first; true when nothing is given away or the sysop answers Yes. Leaves
// foreground 3.
bool ConfirmSecrets(Console& console, PromptState& prompts, const ActionLines& lines);

} // namespace tovik
