#include "commands/action_editor_form.h"

#include "commands/action_name_prompt.h"
#include "commands/render_action_line.h"
#include "commands/renegade_reading.h"
#include "console/colours.h"
#include "console/exit_codes.h"
#include "console/field_editor.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tovik {
namespace {

namespace ec = exitcode;

constexpr int NameField = 5;
constexpr int LineWidth = 77;
constexpr int LineLength = 256;
constexpr int NameLength = 15;
constexpr int MessageColumn = 55;
constexpr int Blanks = 360;
constexpr int CaptionRow = 15;
constexpr int PreviewRow = 16;

// The name field refuses what names may not hold, not only the blank.
const std::string NameOptions = "s;T;E;U;-" + std::string(ForbiddenNameChars);
constexpr std::string_view LineOptions = "s;e";

constexpr std::array<std::string_view, 4> Prompts = {
    "Enter the line the Sender sees.",
    "Enter the line everyone else sees.",
    "Enter the line everyone sees. (no Receiver)",
    "Enter the line the Receiver sees.",
};

// All of one length, so that each covers the one before.
constexpr std::array<std::string_view, 4> Captions = {
    "The line the Sender sees.            ",
    "The line everyone else sees.         ",
    "The line everyone sees. (no Receiver)",
    "The line the Receiver sees.          ",
};

// Where a field's edit stands between the calls of the field editor; a fresh visit starts
// from the defaults, in insert mode.
struct Position {
    int cursorCol = 1;
    int firstVisible = 1;
    bool overwrite = false;
};

class EditorForm {
public:
    EditorForm(Program& program, ActionLines& lines, std::string& name, std::string_view mode)
        : program_(program), console_(program.console), lines_(lines), name_(name), mode_(mode),
          create_(mode == "CREATE"), openingLines_(lines), openingName_(name),
          current_(create_ ? 1 : NameField) {}

    void run() {
        drawOpening();
        for (;;) {
            if (current_ == NameField) {
                editName();
            } else if (!editLine()) {
                return;
            }
        }
    }

private:
    int nameColumn() const { return static_cast<int>(mode_.size()) + 3; }
    int lineRow(int field) const { return 2 * field + 5; }

    FieldEditorParams nameField(std::string_view options) const {
        return FieldEditorParams{.row = 1,
                                 .column = nameColumn(),
                                 .maxLength = NameLength,
                                 .width = NameLength,
                                 .options = std::string(options),
                                 .text = name_};
    }
    FieldEditorParams lineField(int field, std::string_view options) const {
        return FieldEditorParams{.row = lineRow(field),
                                 .maxLength = LineLength,
                                 .width = LineWidth,
                                 .options = std::string(options),
                                 .text = lines_.Line(field)};
    }

    void drawOpening();
    void editName();
    bool editLine(); // false when the form ends
    void clearBelow(int row);
    void drawPreview(int field);
    void goTo(int field) {
        current_ = field;
        positions_[static_cast<std::size_t>(field - 1)] = Position{};
    }
    Position& position() { return positions_[static_cast<std::size_t>(current_ - 1)]; }

    Program& program_;
    Console& console_;
    ActionLines& lines_;
    std::string& name_;
    std::string_view mode_;
    bool create_;
    const ActionLines openingLines_;
    const std::string openingName_;
    std::array<Position, 5> positions_{};
    int current_;
};

void EditorForm::drawOpening() {
    console_.clearScreen();
    console_.setForeground(11);
    console_.write(mode_);
    console_.setForeground(3);
    console_.write(":");
    FieldEditorParams name = nameField("S");
    FieldEditor(console_, name);

    console_.setForeground(3);
    console_.locate(3, 1);
    console_.writeLine("^x = RG color   |xx = Pipe color");
    console_.write("%S = Sender   %R = Receiver");
    if (program_.Config.RenegadeVersion == 2) {
        console_.write("   %G = his   %H = him");
    }
    console_.endLine();
    for (int field = 1; field <= 4; ++field) {
        console_.setForeground(3);
        console_.locate(lineRow(field) - 1, 1);
        console_.writeLine(Prompts[static_cast<std::size_t>(field - 1)]);
        FieldEditorParams line = lineField(field, "S");
        FieldEditor(console_, line);
    }
}

// The blanks start in the cursor's column, so how far they reach depends on the pass
// before; enough to take away the caption and the longest preview.
void EditorForm::clearBelow(int row) {
    console_.locate(row, console_.cursorCol());
    console_.setColor(3, 0);
    // In pieces that fit, so that the blanks start right at the cursor and run on.
    int left = Blanks;
    while (left > 0) {
        const int piece = std::min(left, ScreenCols + 1 - console_.cursorCol());
        console_.write(std::string(static_cast<std::size_t>(piece), ' '));
        left -= piece;
    }
    console_.endLine();
    // The blanks may stop short of the screen's end; whatever a pass left below goes too.
    const Cell blank{' ', makeAttribute(3, 0, false)};
    for (int r = row; r <= ScreenRows; ++r) {
        for (int col = 1; col <= ScreenCols; ++col) {
            console_.screen().setCell(r, col, blank);
        }
    }
}

// The preview keeps to the rows under the caption, the notes on what Renegade makes of the
// line under it; the form above never moves.
void EditorForm::drawPreview(int field) {
    const std::string& line = lines_.Line(field);
    // A % just typed at the end is a code being typed, not yet one Renegade drops: its note
    // waits until the cursor leaves it, so that it does not come and go with every code.
    const std::size_t cursorAt =
        static_cast<std::size_t>(position().firstVisible + position().cursorCol - 1);
    const bool typingCode = !line.empty() && line.back() == '%' && cursorAt == line.size() + 1;
    std::vector<ReadingNote> notes = RenegadeReadingNotes(
        typingCode ? std::string_view(line).substr(0, line.size() - 1) : line, field);
    constexpr int Room = ScreenRows + 1 - PreviewRow;
    const int needed = RenderActionLineInRows(console_, program_.Colors, line, 0);
    int rows = std::max(1, Room - static_cast<int>(notes.size()));
    if (needed > rows) {
        rows = std::max(1, rows - 1);
        const int more = needed - rows;
        // After the secrets, which must never be pushed off the screen.
        const auto firstOther =
            std::find_if(notes.begin(), notes.end(),
                         [](const ReadingNote& note) { return note.kind != NoteKind::Secret; });
        notes.insert(firstOther, ReadingNote{NoteKind::Cut,
                                             "The preview is cut: " + std::to_string(more) +
                                                 " more row" + (more == 1 ? "" : "s") + " below."});
    }
    RenderActionLineInRows(console_, program_.Colors, line, rows);
    int row = PreviewRow + std::min(needed, rows);
    for (const ReadingNote& note : notes) {
        if (row > ScreenRows) {
            break;
        }
        console_.setColor(note.kind == NoteKind::Secret ? FailureColour : 3, 0);
        // Never the last column: a write there would scroll the bottom row.
        console_.locate(row++, 1);
        console_.write(std::string_view(note.text).substr(0, ScreenCols - 1));
    }
    console_.setColor(3, 0);
}

void EditorForm::editName() {
    clearBelow(14);
    FieldEditorParams field = nameField(NameOptions);
    field.cursorCol = position().cursorCol;
    field.firstVisible = position().firstVisible;
    field.overwrite = position().overwrite;
    field.escapeText = openingName_;
    FieldEditor(console_, field);
    name_ = field.text;
    position() = Position{field.cursorCol, field.firstVisible, field.overwrite};

    int exitCode = field.exitCode;
    console_.setForeground(3);
    console_.locate(1, MessageColumn);
    if (name_ != openingName_ &&
        FindAction(console_, program_.List.Table, UniquenessCheck, name_).empty()) {
        console_.write("Already exists!!");
        exitCode = ec::Esc; // stay until the name is free
    } else {
        console_.write(std::string(16, ' '));
    }

    switch (exitCode) {
    case ec::Down:
    case ec::Right:
    case ec::Enter:
    case ec::Tab:
        goTo(1);
        break;
    case ec::Up:
    case ec::End:
    case ec::Left:
        goTo(4);
        break;
    default:
        break;
    }
}

bool EditorForm::editLine() {
    const int field = current_;
    clearBelow(CaptionRow);
    console_.locate(CaptionRow, 1);
    console_.writeLine(Captions[static_cast<std::size_t>(field - 1)]);
    drawPreview(field);

    FieldEditorParams edit = lineField(field, LineOptions);
    edit.cursorCol = position().cursorCol;
    edit.firstVisible = position().firstVisible;
    edit.overwrite = position().overwrite;
    edit.escapeText = openingLines_.Line(field);
    FieldEditor(console_, edit);
    lines_.Line(field) = edit.text;
    position() = Position{edit.cursorCol, edit.firstVisible, edit.overwrite};

    const int afterLast = create_ ? 1 : NameField;
    const int beforeFirst = create_ ? 4 : NameField;
    switch (edit.exitCode) {
    case ec::Enter:
        if (field == 4) {
            return false;
        }
        goTo(field + 1);
        break;
    case ec::Down:
    case ec::Tab:
    case ec::Right:
        goTo(field == 4 ? afterLast : field + 1);
        break;
    case ec::Home:
        goTo(create_ ? 1 : NameField);
        break;
    case ec::End:
        goTo(4);
        break;
    case ec::ShiftTab:
    case ec::Left:
    case ec::Up:
        goTo(field == 1 ? beforeFirst : field - 1);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

void ActionEditorForm(Program& program, ActionLines& actionLines, std::string& actionName,
                      std::string_view formMode) {
    EditorForm(program, actionLines, actionName, formMode).run();
}

} // namespace tovik
