/*
 * Edits one line of text in a fixed-width window that scrolls sideways when the text may be longer
 * than the window. FieldEditor parses the options, then a FieldSession works on its own copy of
 * the text: draw the frame, then wait for a key, handle it and redraw until a handler returns an
 * exit code. Cursor state is a pair, the column within the window and the first visible text
 * position, and the handlers keep the two in step. Results reach the caller's parameters only
 * after the session has closed its display.
 */
#include "console/field_editor.h"

#include "console/exit_codes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovik {
namespace {

// The small centred dot that marks the empty rest of the window.
constexpr char FillDot = static_cast<char>(250);

enum class CaseRule { Unchanged, Upper, Lower };
// Edges lets keys that cannot move further leave the field, as Left does at the first position;
// EdgesAndChanges also returns after edits. Enter, Tab and Esc end the edit under all three rules.
enum class ExitRule { None, Edges, EdgesAndChanges };
enum class Display { Edit, ShowOnly, KeepFrame };

struct FieldOptions {
    bool trim = false;
    CaseRule caseRule = CaseRule::Unchanged;
    ExitRule exitRule = ExitRule::None;
    Display display = Display::Edit;
    bool overwrite = false;
    bool brackets = true;
    // An empty refused set: every printable character may be typed.
    std::string charSet;
    bool setAllows = false;

    bool edgeExits() const { return exitRule != ExitRule::None; }
    bool changeExits() const { return exitRule == ExitRule::EdgesAndChanges; }
    // One comparison serves both kinds of set. With "+0123" a '2' is found and accepted while 'A'
    // is refused; with "-0123" it is the reverse.
    bool accepts(std::uint8_t ch) const {
        return (charSet.find(static_cast<char>(ch)) != std::string::npos) == setAllows;
    }
};

// Case matters for some letters here: U and u, E and e, and S and s select different behaviour.
// Where two options set the same rule, the later one wins.
void applyOption(FieldOptions& parsed, char letter) {
    switch (letter) {
    case 'T':
    case 't':
        parsed.trim = true;
        break;
    case 'U':
        parsed.caseRule = CaseRule::Upper;
        break;
    case 'u':
        parsed.caseRule = CaseRule::Lower;
        break;
    case 'E':
        parsed.exitRule = ExitRule::Edges;
        break;
    case 'e':
        parsed.exitRule = ExitRule::EdgesAndChanges;
        break;
    case 'S':
        parsed.display = Display::ShowOnly;
        break;
    case 's':
        parsed.display = Display::KeepFrame;
        break;
    case 'I':
        parsed.overwrite = true;
        break;
    case 'P':
    case 'p':
        parsed.brackets = false;
        break;
    default:
        break;
    }
}

// Because a character set takes all that follows it, it must come last: "U;+A;B" means upper case
// with the set "A;B", not a separate option B.
FieldOptions parseOptions(std::string_view options) {
    FieldOptions parsed;
    std::size_t start = 0;
    while (start < options.size()) {
        const char first = options[start];
        if (first == '+' || first == '-') {
            // The set may hold semicolons, so it swallows the rest of the string.
            parsed.charSet = std::string(options.substr(start + 1));
            parsed.setAllows = first == '+';
            break;
        }
        applyOption(parsed, first);
        const std::size_t separator = options.find(';', start);
        if (separator == std::string_view::npos) {
            break;
        }
        start = separator + 1;
    }
    return parsed;
}

// Only the space character counts, and inner spaces stay: "  a b " becomes "a b".
void trimBlanks(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

// A value ends the edit with that exit code.
using Outcome = std::optional<int>;
constexpr Outcome KeepEditing = std::nullopt;

// The working state of one call: the text being edited and the cursor's place in it.
class FieldSession {
public:
    // Trimming comes before cutting so that leading blanks do not use up the allowed length: with
    // maxLength 3, "  abcd" becomes "abc". Both steps can shorten the text under a cursor kept
    // from an earlier call, so the cursor is repaired last.
    FieldSession(Console& console, const FieldEditorParams& field, const FieldOptions& options)
        : console_(console), field_(field), options_(options), text_(field.text),
          cursorCol_(field.cursorCol), firstVisible_(field.firstVisible),
          insert_(!options.overwrite && !field.overwrite) {
        if (options_.trim) {
            trimBlanks(text_);
        }
        if (length() > field_.maxLength) {
            text_.resize(static_cast<std::size_t>(std::max(0, field_.maxLength)));
        }
        repairCursor();
    }

    int cursorCol() const { return cursorCol_; }
    int firstVisible() const { return firstVisible_; }
    bool overwrite() const { return !insert_; }
    const std::string& workingText() const { return text_; }

    // With column 10 and width 5 the brackets stand at columns 10 and 16 around text in 11 to 15.
    // A scrolling field puts ">]" at 16 and 17, one more column for the layout to leave free.
    void drawFrame() {
        if (options_.brackets) {
            console_.hideCursor();
            console_.setColor(field_.frameFg, field_.frameBg);
            console_.locate(field_.row, field_.column);
            console_.write("[");
            console_.locate(field_.row, field_.column + field_.width + 1);
            console_.write(scrolls() ? ">]" : "]");
        }
        showInsertMode();
    }

    void redraw() { writeWindow(FillDot); }

    DosKey awaitKey() {
        // cursorCol_ may be width + 1, the place after a full window, so the cursor can stand on
        // the cell just right of the window.
        console_.locate(field_.row, windowColumn() + cursorCol_ - 1);
        console_.showCursor();
        return console_.waitKey();
    }

    Outcome handle(DosKey key) {
        if (key.isExtended()) {
            return handleExtended(key.scan);
        }
        return handleCharacter(key.ch);
    }

    // Takes the frame down, or leaves it under keep frame, and shows the working text.
    void close() {
        const bool keepFrame = options_.display == Display::KeepFrame;
        const bool eraseBrackets = options_.brackets && !keepFrame;
        if (eraseBrackets) {
            console_.hideCursor();
            console_.setColor(field_.frameFg, field_.frameBg);
            console_.locate(field_.row, field_.column);
            console_.write(" ");
        }
        console_.setCursorShape(6, 7);
        writeWindow(keepFrame ? FillDot : ' ');
        if (eraseBrackets) {
            console_.locate(field_.row, field_.column + field_.width + 1);
            // Must match what drawFrame wrote there: two cells for ">]", one for "]".
            console_.write(scrolls() ? "  " : " ");
        }
        console_.hideCursor();
        console_.setColor(field_.frameFg, field_.frameBg);
    }

private:
    struct ExtendedKey {
        std::uint8_t scan;
        Outcome (FieldSession::*handle)();
    };
    struct EndingKey {
        std::uint8_t ch;
        int exitCode;
    };

    Outcome handleExtended(std::uint8_t scanCode) {
        // Up, Down and the keys not listed only ever leave the field.
        static constexpr std::array<ExtendedKey, 6> keys{{
            {scan::Ins, &FieldSession::toggleInsert},
            {scan::End, &FieldSession::end},
            {scan::Home, &FieldSession::home},
            {scan::Del, &FieldSession::deleteUnder},
            {scan::Right, &FieldSession::right},
            {scan::Left, &FieldSession::left},
        }};
        // Listed keys run their member function; all others go to edgeExit with their scan code,
        // so a new editing key needs only a table entry and a handler.
        const auto* found = std::find_if(keys.begin(), keys.end(),
                                         [&](const ExtendedKey& k) { return k.scan == scanCode; });
        if (found != keys.end()) {
            return (this->*found->handle)();
        }
        return edgeExit(scanCode);
    }

    Outcome handleCharacter(std::uint8_t ch) {
        static constexpr std::array<EndingKey, 3> endings{{
            {keychar::Tab, exitcode::Tab},
            {keychar::Enter, exitcode::Enter},
            {keychar::Esc, exitcode::Esc},
        }};
        const auto* found = std::find_if(endings.begin(), endings.end(),
                                         [&](const EndingKey& k) { return k.ch == ch; });
        // These keys are looked up before the printable test and bypass the exit rule.
        if (found != endings.end()) {
            return found->exitCode;
        }
        if (ch == keychar::Backspace) {
            return backspace();
        }
        // The code is unsigned, so characters 128 to 255 count as printable too.
        if (ch >= 32) {
            return typeCharacter(ch);
        }
        return KeepEditing;
    }

    Outcome toggleInsert() {
        insert_ = !insert_;
        showInsertMode();
        return KeepEditing;
    }

    Outcome end() {
        if (afterLast()) {
            return exitcode::End;
        }
        // Places the cursor just after the text with as much of it visible as fits. For 20
        // characters and width 8 the window starts at 13 and cursorCol_ is 20 - 13 + 2 = 9; for 3
        // characters it starts at 1 with the cursor at 4.
        firstVisible_ = std::max(1, length() - field_.width + 1);
        cursorCol_ = length() - firstVisible_ + 2;
        return KeepEditing;
    }

    Outcome home() {
        // From elsewhere Home only moves to the start, so leaving the field takes a second press.
        if (firstVisible_ == 1 && cursorCol_ == 1 && options_.edgeExits()) {
            return exitcode::Home;
        }
        firstVisible_ = 1;
        cursorCol_ = 1;
        return KeepEditing;
    }

    Outcome deleteUnder() {
        if (!afterLast()) {
            text_.erase(index(), 1);
        }
        return changeExit(exitcode::Del);
    }

    Outcome right() {
        if (afterLast()) {
            return edgeExit(exitcode::Right);
        }
        step(+1);
        return KeepEditing;
    }

    Outcome left() {
        if (position() == 1) {
            return edgeExit(exitcode::Left);
        }
        step(-1);
        return KeepEditing;
    }

    Outcome backspace() {
        // Nothing stands left of position 1, and index() - 1 would wrap round there.
        if (position() == 1) {
            return KeepEditing;
        }
        text_.erase(index() - 1, 1);
        // A scrolled window keeps the cursor where it is and pulls the text under it.
        if (firstVisible_ > 1) {
            // The position still drops by one: start 4 with cursor 3 is position 6, start 3 with
            // cursor 3 is position 5.
            --firstVisible_;
        } else {
            --cursorCol_;
        }
        return changeExit(exitcode::Change);
    }

    Outcome typeCharacter(std::uint8_t ch) {
        // Overwriting does not lengthen the text, so it is allowed in a full field. With maxLength
        // 5 and "ABCDE", insert mode refuses typing everywhere, while overwrite mode takes it at
        // positions 1 to 5 but not at 6.
        const bool room =
            length() < field_.maxLength || (!insert_ && position() <= field_.maxLength);
        if (!room) {
            return KeepEditing;
        }
        // Converted before the set is consulted, so under U a typed 'a' passes a set that allows
        // only capitals.
        ch = applyCase(ch);
        if (options_.accepts(ch)) {
            if (insert_) {
                text_.insert(index(), 1, static_cast<char>(ch));
            } else if (afterLast()) {
                // After the last character there is nothing to replace, so overwrite mode appends.
                text_.push_back(static_cast<char>(ch));
            } else {
                text_[index()] = static_cast<char>(ch);
            }
            // The cursor advances up to width + 1; from there the window scrolls instead, the same
            // limit that step uses.
            if (cursorCol_ <= field_.width) {
                ++cursorCol_;
            } else {
                ++firstVisible_;
            }
        }
        return changeExit(exitcode::Change);
    }

    // Moves the cursor by one, scrolling only at the window's ends.
    void step(int by) {
        // With width 8, moving right from column 9 raises firstVisible_, and moving left from
        // column 1 lowers it. Callers check the text's ends first, as this does not.
        const bool atEdge = by > 0 ? cursorCol_ > field_.width : cursorCol_ == 1;
        (atEdge ? firstVisible_ : cursorCol_) += by;
    }

    // Only the letters A to Z change case; accented characters pass through as typed.
    std::uint8_t applyCase(std::uint8_t ch) const {
        if (options_.caseRule == CaseRule::Upper && ch >= 'a' && ch <= 'z') {
            return static_cast<std::uint8_t>(ch - 'a' + 'A');
        }
        if (options_.caseRule == CaseRule::Lower && ch >= 'A' && ch <= 'Z') {
            return static_cast<std::uint8_t>(ch - 'A' + 'a');
        }
        return ch;
    }

    Outcome edgeExit(int code) const { return options_.edgeExits() ? Outcome{code} : KeepEditing; }
    Outcome changeExit(int code) const {
        return options_.changeExits() ? Outcome{code} : KeepEditing;
    }

    // Accepts a cursor up to one place past the text. For 3 characters, start 1 and column 4 add
    // up to 5, which is within length + 2; column 5 makes 6 and sends the cursor back to the
    // start.
    void repairCursor() {
        if (length() < firstVisible_) {
            resetCursor();
        }
        // Values below 1 are the caller's fault; they get the same repair.
        if (cursorCol_ + firstVisible_ > length() + 2 || cursorCol_ > field_.width + 1 ||
            cursorCol_ < 1 || firstVisible_ < 1) {
            resetCursor();
        }
    }
    void resetCursor() {
        cursorCol_ = 1;
        firstVisible_ = 1;
    }

    // The shape tells the operator the mode: 6 to 7 when inserting, 0 to 7 when overwriting.
    void showInsertMode() { console_.setCursorShape(insert_ ? 6 : 0, 7); }

    void writeWindow(char fill) {
        // The cursor stays hidden through the rewrite; awaitKey places and shows it again.
        console_.hideCursor();
        console_.locate(field_.row, windowColumn());
        console_.setColor(field_.textFg, field_.textBg);
        const std::string_view shown = visiblePart();
        console_.write(shown);
        console_.setColor(field_.frameFg, field_.frameBg);
        // Padding to the full width covers what a longer text left behind: 3 visible characters in
        // a window of 8 are followed by 5 fill cells in the frame's colours.
        const int rest = std::max(0, field_.width - static_cast<int>(shown.size()));
        console_.write(std::string(static_cast<std::size_t>(rest), fill));
    }

    std::string_view visiblePart() const {
        const auto start = static_cast<std::size_t>(firstVisible_ - 1);
        // substr would throw for a start beyond the end. The view refers to text_, so it must be
        // used before the next edit.
        if (start >= text_.size()) {
            return {};
        }
        return std::string_view(text_).substr(start,
                                              static_cast<std::size_t>(std::max(0, field_.width)));
    }

    bool scrolls() const { return field_.maxLength > field_.width; }
    int windowColumn() const { return options_.brackets ? field_.column + 1 : field_.column; }
    int length() const { return static_cast<int>(text_.size()); }
    // The text position under the cursor, from 1.
    int position() const { return firstVisible_ + cursorCol_ - 1; }
    std::size_t index() const { return static_cast<std::size_t>(position() - 1); }
    // Position length + 1 is valid as the place where typing appends, but there is no character
    // there to read.
    bool afterLast() const { return position() > length(); }

    Console& console_;
    const FieldEditorParams& field_;
    const FieldOptions& options_;
    std::string text_;
    int cursorCol_;
    int firstVisible_;
    bool insert_;
};

} // namespace

void FieldEditor(Console& console, FieldEditorParams& field) {
    field.exitCode = exitcode::Enter;
    const FieldOptions options = parseOptions(field.options);
    FieldSession session(console, field, options);
    session.drawFrame();
    session.redraw();
    if (options.display == Display::ShowOnly) {
        // A show-only call hands back the repaired cursor state but leaves the caller's text as it
        // was, even if the copy was trimmed or cut.
        field.cursorCol = session.cursorCol();
        field.firstVisible = session.firstVisible();
        field.overwrite = session.overwrite();
        return;
    }

    Outcome ending = KeepEditing;
    while (!ending) {
        ending = session.handle(session.awaitKey());
        // No redraw is needed after the ending key, since close writes the window once more.
        if (!ending) {
            session.redraw();
        }
    }

    // Esc drops the edited text in favour of escapeText. Trimming follows the choice, so it
    // applies to either, and it also removes blanks typed at the ends during the edit.
    std::string result = *ending == exitcode::Esc ? field.escapeText : session.workingText();
    if (options.trim) {
        trimBlanks(result);
    }
    session.close();
    field.text = std::move(result);
    // Handing back cursor and mode lets a form call again and resume in the same place, which
    // matters when the field returns after each change.
    field.cursorCol = session.cursorCol();
    field.firstVisible = session.firstVisible();
    field.overwrite = session.overwrite();
    field.exitCode = *ending;
}

} // namespace tovik
