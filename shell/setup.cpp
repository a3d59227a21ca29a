/*
 * Lets the operator edit the Renegade path, version and colour scheme on one screen, then offers
 * to save them. A status drives the loop: a due check redraws the screen and tests the path, a
 * passed or failed one hands the keyboard to the current field, and Enter in the scheme field ends
 * the loop with the save question. Leaving the path field makes the check due again, and a failed
 * check leads back to the path, so the other two fields are reached only after a check has passed.
 * That check also loads the directories and scheme count they rely on.
 */
#include "shell/setup.h"

#include "commands/render_action_line.h"
#include "console/banner.h"
#include "console/choice_prompt.h"
#include "console/colours.h"
#include "console/exit_codes.h"
#include "console/fatal_error.h"
#include "console/field_editor.h"
#include "platform/dos/dos_io.h"
#include "platform/files/host_text.h"
#include "shell/board_search.h"
#include "shell/config_save.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tovik {
namespace {

namespace ec = exitcode;

constexpr int PathRow = 5;
constexpr int MessageRow = 6;
constexpr int VersionRow = 8;
// One column past the 18 characters of "Renegade version: ", so the choice prompt covers the text
// already drawn there.
constexpr int VersionColumn = 19;
constexpr int SchemeRow = 10;
// The label before the number fills 20 columns; the number takes 21 and 22, and the cursor rests
// on 23.
constexpr int SchemeNumberColumn = 21;
constexpr int SchemeCursorColumn = 23;
constexpr int AbortRow = 20;
constexpr int ExitRow = 21;
constexpr int SaveRow = 22;
constexpr int PathLength = 67;
constexpr int FailureBlockRow = 14;
constexpr int BottomMessageRows = 2;
// The record keeps the scheme in 16 bits.
constexpr int MaxScheme = 32767;

constexpr std::string_view VersionTexts[] = {"7-17 Beta and before", "12-25 Exp and later"};
constexpr std::string_view Preview = "|07|16  ^0 0 ^1 1 ^2 2 ^3 3 ^4 4 ^5 5 ^6 6 ^7 7 ^8 8 ^9 9 ";
constexpr std::string_view PathOptions = "E;U;-*? ,+/;[]|\"";

enum class Field { Path = 1, Version = 2, Scheme = 3 };
enum class CheckStatus { Passed = 0, Failed = -1, Due = 1, Finished = 2 };

// The working copy of the settings. Edits to path and scheme reach program.Config only after a yes
// in askToSave; a detected version is written there earlier. Version 0 means not yet known.
struct SetupState {
    std::string path;
    int version = 0;
    int scheme = 1;
    Field field = Field::Path;
    CheckStatus status = CheckStatus::Passed;
    int cursorCol = 1;
    int firstVisible = 1;
    bool overwrite = true;
    int schemeCount = 0;
    RenegadeDirs dirs;
};

class SetupScreen {
public:
    explicit SetupScreen(Program& program)
        : program_(program),
          console_(program.console), state_{.path = program.Config.RenegadePathText(),
                                            .version = program.Config.RenegadeVersion,
                                            .scheme = program.Config.SchemeNumber,
                                            .dirs = {}} {
        // A damaged record's values would index past the choices: detect and start over.
        if (state_.version < 0 || state_.version > 2) {
            state_.version = 0;
        }
        // Only the lower bound can be tested here: the number of schemes is known after a passed
        // check, and showVersionAndScheme then lowers a number beyond it.
        if (state_.scheme < 1) {
            state_.scheme = 1;
        }
        proposeBoard();
    }

    void run() {
        buildAndCheck();
        for (;;) {
            switch (state_.status) {
            case CheckStatus::Passed:
            case CheckStatus::Failed:
                editField();
                break;
            case CheckStatus::Due:
                buildAndCheck();
                break;
            case CheckStatus::Finished:
                askToSave();
                return;
            }
        }
    }

private:
    // The new record's path that holds no RENEGADE.DAT gives way to one on a mapped drive
    // that does; any other path stays, to be corrected as it is.
    void proposeBoard() {
        bool exists = false;
        IoError error;
        // A failed look-up leaves the path alone and is not reported here, since failedCheck looks
        // for the same file again.
        if (state_.path == ConfigRecord::New().RenegadePathText() &&
            program_.dos.FileExists(state_.path + "RENEGADE.DAT", exists, error) && !exists) {
            if (auto found = FindRenegadeDirectory(program_.dos)) {
                state_.path = std::move(*found);
            }
        }
    }

    void buildAndCheck();
    std::string_view failedCheck();
    void showVersionAndScheme();
    void showScheme();
    void editField();
    void editPath();
    void editVersion();
    void editScheme();
    void askToSave();
    void reportSaveFailure(const std::vector<std::string>& lines);
    [[noreturn]] void abort();

    // The scheme's record; a file that went away under us ends the program.
    std::string schemeRecord() {
        IoError error;
        auto record = ReadDosFileAt(program_.dos, state_.dirs.DataDir + "SCHEME.DAT",
                                    static_cast<std::uint64_t>(SchemeRecordOffset(state_.scheme)),
                                    static_cast<std::size_t>(SchemeRecordSize), error);
        if (!record) {
            FatalError(console_, error);
        }
        return std::move(*record);
    }

    void writeSchemeNumber() {
        // Right-aligns the number in two columns by keeping the last two characters: 7 gives " 7"
        // and 12 gives "12".
        const std::string digits = " " + std::to_string(state_.scheme);
        console_.write(std::string_view(digits).substr(digits.size() - 2));
        console_.write("   ");
    }

    Program& program_;
    Console& console_;
    SetupState state_;
};

void SetupScreen::buildAndCheck() {
    console_.clearScreen();
    TitleBanner(console_);
    console_.setColor(3, 0);
    // File names are appended to the path without a separator, so it has to end in a backslash
    // even when typed without one. The qualified form replaces the typed one before it is drawn
    // and tested.
    const auto qualified = program_.dos.QualifyPath(state_.path + "\\");
    if (qualified) {
        state_.path = *qualified;
    }
    console_.locate(4, 1);
    console_.writeLine("Path of Renegade files (RENEGADE.DAT):");
    FieldEditorParams shown{.row = PathRow,
                            .maxLength = PathLength,
                            .width = PathLength,
                            .options = "S",
                            .text = state_.path};
    FieldEditor(console_, shown);

    console_.locate(MessageRow, 1);
    console_.setColor(FailureColour, 0);
    // Replaces Due, without which run() would repeat the check and never reach a field.
    state_.status = CheckStatus::Passed;
    // A path DOS would not take fails like any other check, as typed.
    const std::string_view failure = qualified ? failedCheck() : "Bad file name!";
    if (!failure.empty()) {
        console_.writeLine(failure);
        state_.status = CheckStatus::Failed;
    }
    console_.setColor(3, 0);
    if (state_.status != CheckStatus::Passed) {
        // Overrides the field editPath chose as next: Down on a bad path asks for the version, but
        // the operator lands on the path again.
        state_.field = Field::Path;
    } else {
        showVersionAndScheme();
    }
    console_.locate(AbortRow, 1);
    console_.setColor(14, 0);
    console_.writeLine("                            Press Alt-X to abort");
}

// The checks in their order; the message of the first that fails, or nothing. A directory
// that cannot be read ends the program with its reason, as a file that cannot be read
// does: it is never taken for one that is not there.
std::string_view SetupScreen::failedCheck() {
    const DosView& dos = program_.dos;
    IoError error;
    const auto missing = [&](const std::string& spec) {
        bool exists = false;
        if (!dos.FileExists(spec, exists, error)) {
            FatalError(console_, error);
        }
        return !exists;
    };
    const std::string renegadeDat = state_.path + "RENEGADE.DAT";
    if (missing(renegadeDat)) {
        return "RENEGADE.DAT does not exist on this path.";
    }
    if (missing(state_.path + "*.*")) {
        return "The directory does not exist!";
    }
    const auto bytes = ReadDosFileStart(dos, renegadeDat, RenegadeDatRead, error);
    if (!bytes) {
        FatalError(console_, error);
    }
    if (bytes->size() < RenegadeDatMinimum) {
        return "RENEGADE.DAT is currupt!";
    }
    // Stored even if a later check fails; no field uses it before a check has passed, and that
    // check will have stored it anew.
    state_.dirs = ParseRenegadeDirs(*bytes);
    if (missing(state_.dirs.DataDir + "*.*")) {
        return "Data directory does not exist!";
    }
    if (missing(state_.dirs.MiscDir + "*.*")) {
        return "Misc directory does not exist!";
    }
    const std::string schemeDat = state_.dirs.DataDir + "SCHEME.DAT";
    if (missing(schemeDat)) {
        return "SCHEME.DAT does not exists!";
    }
    const auto length = DosFileLength(dos, schemeDat, error);
    if (!length) {
        FatalError(console_, error);
    }
    if (!SchemeFileLengthValid(static_cast<std::int64_t>(*length))) {
        return "SCHEME.DAT is currupt!";
    }
    // Schemes past the last number the record can hold are never offered.
    state_.schemeCount = static_cast<int>(
        std::min<std::int64_t>(SchemeCount(static_cast<std::int64_t>(*length)), MaxScheme));
    // The messages are string literals, so the returned view outlives this call; an empty view
    // means that all checks passed.
    return {};
}

void SetupScreen::showVersionAndScheme() {
    console_.locate(VersionRow, 1);
    console_.write("Renegade version: ");
    console_.setColor(15, 0);
    // Detection by one file: ACTIONS.LST in the misc directory gives version 2, its absence
    // version 1. Once the version is set, moving to another path does not detect it again.
    if (state_.version == 0) {
        // The misc directory was just read: a failure now is the disk's, not a choice.
        bool inMisc = false;
        IoError error;
        if (!program_.dos.FileExists(state_.dirs.MiscDir + "ACTIONS.LST", inMisc, error)) {
            FatalError(console_, error);
        }
        state_.version = inMisc ? 2 : 1;
        // editVersion takes its default choice from the record, so the detected version must be
        // there before that field is reached, ahead of any save.
        program_.Config.RenegadeVersion = static_cast<std::int16_t>(state_.version);
    }
    console_.writeLine(state_.version == 1 ? "7-17 Beta and before" : "12-25 Exp and later ");

    console_.locate(SchemeRow, 1);
    console_.setColor(3, 0);
    console_.write("RG ^# color scheme: ");
    // Another path may have fewer schemes: with scheme 9 chosen and 5 in the file, 5 is taken.
    // This has to come before schemeRecord, which reads at that number.
    if (state_.schemeCount < state_.scheme) {
        state_.scheme = state_.schemeCount;
    }
    console_.setColor(15, 0);
    writeSchemeNumber();
    const std::string record = schemeRecord();
    console_.writeLine(ParseSchemeName(record));
    console_.writeLine();
    program_.Colors = ParseSchemeColors(record);
    RenderActionLine(console_, program_.Colors, Preview);
}

// The scheme row and the preview again, after the scheme changed.
void SetupScreen::showScheme() {
    const std::string record = schemeRecord();
    const std::string name = ParseSchemeName(record);
    console_.locate(SchemeRow, SchemeNumberColumn);
    console_.setColor(15, 0);
    writeSchemeNumber();
    console_.write(name);
    // Blanks out the rest of a longer name shown before: a name of 12 characters gets 18 blanks.
    // The test keeps the unsigned subtraction from wrapping for names over 30.
    console_.writeLine(std::string(name.size() < 30 ? 30 - name.size() : 0, ' '));
    // Steps over the empty row, so the preview lands on the one showVersionAndScheme drew and
    // covers it.
    console_.writeLine();
    program_.Colors = ParseSchemeColors(record);
    RenderActionLine(console_, program_.Colors, Preview);
}

void SetupScreen::editField() {
    switch (state_.field) {
    case Field::Path:
        editPath();
        break;
    case Field::Version:
        editVersion();
        break;
    case Field::Scheme:
        editScheme();
        break;
    }
}

// Each visit starts at the path's start, in overwrite; the calls within one keep the mode.
void SetupScreen::editPath() {
    state_.cursorCol = 1;
    state_.firstVisible = 1;
    state_.overwrite = true;
    for (;;) {
        FieldEditorParams field{.row = PathRow,
                                .maxLength = PathLength,
                                .width = PathLength,
                                .cursorCol = state_.cursorCol,
                                .firstVisible = state_.firstVisible,
                                .options = std::string(PathOptions),
                                .escapeText = state_.path,
                                .text = state_.path,
                                .overwrite = state_.overwrite};
        FieldEditor(console_, field);
        // Copied back before the exit code is looked at: each way out keeps the edited text, and a
        // code not handled below reopens the editor where it stopped.
        state_.path = field.text;
        state_.cursorCol = field.cursorCol;
        state_.firstVisible = field.firstVisible;
        state_.overwrite = field.overwrite;
        switch (field.exitCode) {
        case ec::Enter:
        case ec::Tab:
        case ec::Down:
            // The directories and scheme count belong to the old path, so they must be loaded
            // again before another field is edited.
            state_.status = CheckStatus::Due;
            state_.field = Field::Version;
            return;
        case ec::ShiftTab:
        case ec::Up:
            state_.status = CheckStatus::Due;
            state_.field = Field::Scheme;
            return;
        case ec::AltX:
            abort();
        default:
            break;
        }
    }
}

void SetupScreen::editVersion() {
    ChoiceTable& choices = program_.Prompts.choiceTable;
    choices = {Choice{std::string(VersionTexts[0]), ""}, Choice{std::string(VersionTexts[1]), ""}};
    for (;;) {
        // The default is the version in the record and the choice is the one picked so far; they
        // differ once the operator has changed it.
        ChoicePromptParams prompt{.row = VersionRow,
                                  .column = VersionColumn,
                                  .foreground = 15,
                                  .background = 0,
                                  .choiceCount = 2,
                                  .choices = choices,
                                  .options = "E",
                                  .defaultChoice = program_.Config.RenegadeVersion,
                                  .choice = state_.version};
        ChoicePrompt(console_, prompt);
        state_.version = prompt.choice;
        switch (prompt.exitCode) {
        case ec::Enter:
        case ec::Tab:
        case ec::Down:
        case ec::Right:
            // The status stays Passed, because no check depends on the version.
            state_.field = Field::Scheme;
            return;
        case ec::ShiftTab:
        case ec::Up:
        case ec::Left:
            state_.field = Field::Path;
            return;
        case ec::AltX:
            abort();
        default:
            break;
        }
    }
}

void SetupScreen::editScheme() {
    for (;;) {
        // showScheme leaves the cursor at the preview, so it is put back before each key.
        console_.locate(SchemeRow, SchemeCursorColumn);
        console_.showCursor();
        console_.setColor(15, 0);
        const DosKey key = console_.waitKey();
        if (key.isExtended()) {
            switch (key.scan) {
            case scan::ShiftTab:
            case scan::Up:
                state_.field = Field::Version;
                return;
            case scan::Down:
                state_.field = Field::Path;
                return;
            case scan::AltX:
                abort();
            default:
                break;
            }
        } else if (key.ch == keychar::Tab) {
            state_.field = Field::Path;
            return;
        } else if (key.ch == keychar::Enter) {
            state_.status = CheckStatus::Finished;
            return;
        } else if (key.ch == ' ' || key.ch == '+') {
            // Wraps at both ends: with 5 schemes, plus on 5 gives 1, and minus on 1 gives 5.
            state_.scheme = state_.scheme >= state_.schemeCount ? 1 : state_.scheme + 1;
        } else if (key.ch == '-') {
            state_.scheme = state_.scheme <= 1 ? state_.schemeCount : state_.scheme - 1;
        }
        showScheme();
    }
}

void SetupScreen::askToSave() {
    console_.setColor(3, 0);
    // Only the row changes: the question starts in column 23, where editScheme left the cursor.
    console_.locate(SaveRow, console_.cursorCol());
    console_.write("Save this configuration info? ");
    // Only 1 counts as yes below, so the prompt is entered with an answer that does not save.
    program_.Prompts.yesNoAnswer = 2;
    YesNoPrompt(console_, program_.Prompts);
    if (program_.Prompts.yesNoAnswer != 1) {
        // Nothing has to be undone: the start-up that follows sets program_.Config again, from the
        // stored record or a new one.
        return;
    }
    ConfigRecord& record = program_.Config;
    record.SetRenegadePath(state_.path);
    record.RenegadeVersion = static_cast<std::int16_t>(state_.version);
    // Fits in 16 bits, because failedCheck caps the scheme count at 32767 and the chosen number is
    // held within that count.
    record.SchemeNumber = static_cast<std::int16_t>(state_.scheme);
    const std::vector<std::string> failure = SaveConfiguration(program_, record);
    if (!failure.empty()) {
        reportSaveFailure(failure);
    }
}

// Below the question when it fits above the key prompt, else in the empty rows under the
// preview: a row more at the bottom would scroll the title away.
void SetupScreen::reportSaveFailure(const std::vector<std::string>& hostLines) {
    // They name host paths and give the system's reasons: host text.
    std::vector<std::string> lines;
    // Converted before the rows are counted: CP437 has one byte for each character, so size() then
    // gives the columns a line takes.
    for (const std::string& line : hostLines) {
        lines.push_back(HostTextToCp437(line));
    }
    int rows = 0;
    for (const std::string& line : lines) {
        // A line of a whole row's length ends on the row after it.
        rows += static_cast<int>(line.size() / 80) + 1;
    }
    if (rows <= BottomMessageRows) {
        // The prompt has ended its line already.
        if (console_.cursorCol() != 1) {
            console_.endLine();
        }
    } else {
        console_.locate(FailureBlockRow, 1);
    }
    console_.setColor(FailureColour & 15, 0);
    for (const std::string& line : lines) {
        console_.writeLine(line);
    }
    if (rows > BottomMessageRows) {
        // The block ended in the middle of the screen; the key prompt belongs on row 23, under the
        // save question.
        console_.locate(SaveRow + 1, 1);
    }
    PressAnyKey(console_);
}

// Leaves with the success status and without saving, whatever has been edited.
void SetupScreen::abort() {
    console_.locate(ExitRow, console_.cursorCol());
    ExitProgram(console_, ExitStatus::Success);
}

} // namespace

void Setup(Program& program) {
    SetupScreen(program).run();
}

} // namespace tovik
