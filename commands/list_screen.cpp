/*
 * Shows on the console what happens while an action list is changed under its lock. Failures and
 * notices pass through a ScreenFailure made for each call, while the waiting and changed-list
 * messages are written here. ChangeList joins the parts: one OwedKey collects the key prompts of
 * the screen and of any reload, the caller's change runs on a ListOwner, and the key is asked
 * last.
 */
#include "commands/list_screen.h"

#include "commands/load_action_list.h"
#include "commands/screen_failure.h"
#include "console/banner.h"

#include <ctime>

namespace tovik {
namespace {

constexpr int ReportColour = 11;

void startLine(Console& console) {
    console.setColor(ReportColour, 0);
    // At column 1 the line is already fresh, and ending it again would leave a blank row.
    if (console.cursorCol() != 1) {
        console.endLine();
    }
}

} // namespace

std::string DescribeHolder(const LockHolder& holder) {
    // Process number 0 stands for no known holder: the empty text makes waiting() leave out its
    // bracketed line.
    if (holder.pid == 0) {
        return {};
    }
    std::string text = holder.account + ", process " + std::to_string(holder.pid);
    const std::time_t since = static_cast<std::time_t>(holder.since);
    // With a zero or unconvertible time the text stops early, as in "sysop2, process 4711".
    if (const std::tm* local = since != 0 ? std::localtime(&since) : nullptr) {
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M", local);
        text += std::string(", since ") + clock;
    }
    return text;
}

void ConsoleListScreen::ioError(const IoError& error) const {
    ScreenFailure(console_, &owed_).ioError(error);
}

void ConsoleListScreen::listError(std::string_view listName) const {
    ScreenFailure(console_, &owed_).listError(listName);
}

void ConsoleListScreen::notice(std::string_view line) const {
    ScreenFailure(console_, &owed_).notice(line);
}

void ConsoleListScreen::noticesDone() const {
    ScreenFailure(console_, &owed_).noticesDone();
}

// On a screen of its own: what was there may be the menu's frame.
void ConsoleListScreen::waiting(const LockHolder& holder) const {
    TitleBanner(console_);
    console_.setColor(ReportColour, 0);
    console_.writeLine("Another TOVIK is changing the action list in " + listDir_);
    if (const std::string who = DescribeHolder(holder); !who.empty()) {
        console_.writeLine("(" + who + ")");
    }
    console_.writeLine("Waiting until it is done ...  (Esc: stop waiting, change nothing)");
    console_.flush();
}

bool ConsoleListScreen::stopWaiting() const {
    // Takes queued keys up to the first Esc, so other keys typed during the wait are discarded.
    while (const auto key = console_.readKeyNoWait()) {
        if (!key->isExtended() && key->ch == 27) {
            return true;
        }
    }
    return false;
}

void ConsoleListScreen::listChanged() const {
    TitleBanner(console_);
    console_.setColor(ReportColour, 0);
    console_.writeLine("ACTIONS.LST was changed by another program since TOVIK read it.");
}

void ConsoleListScreen::reload(ActionList& list) const {
    LoadActionList(console_, dos_, list, owed_, "Your change was not written.");
}

void ConsoleListScreen::goingAhead() const {
    // A reload that finds no fault leaves the cursor behind "Loading ACTIONS.LST right now!".
    startLine(console_);
    console_.writeLine("Your change goes into the list as it is now.");
    owed_.owe();
}

void ConsoleListScreen::nothingWritten() const {
    startLine(console_);
    console_.writeLine("Nothing was written; the list is read again before any change.");
    owed_.owe();
}

ChangeOutcome ChangeList(Console& console, const DosView& dos, ActionList& list,
                         const std::function<ChangeOutcome(ListOwner&)>& change) {
    // Declared before the screen, which keeps a reference to it.
    OwedKey owed(console);
    const ConsoleListScreen screen(console, dos, list.ListDir, owed);
    ListOwner owner(screen, dos, list);
    const ChangeOutcome outcome = change(owner);
    owed.ask();
    return outcome;
}

} // namespace tovik
