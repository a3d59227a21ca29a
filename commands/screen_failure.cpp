/*
 * Turns store failures into screen output: the two error paths end the program, while notices
 * return to the store and finish with one key wait.
 */
#include "commands/screen_failure.h"

#include "console/banner.h"
#include "console/fatal_error.h"

#include <string>

namespace tovik {

void ScreenFailure::ioError(const IoError& error) const {
    FatalError(console_, error);
}

void ScreenFailure::listError(std::string_view listName) const {
    console_.writeLine("ERROR IN " + std::string(listName));
    PressAnyKey(console_);
    ExitProgram(console_, ExitStatus::Failure);
}

void ScreenFailure::notice(std::string_view line) const {
    console_.writeLine(line);
}

void ScreenFailure::noticesDone() const {
    // With an OwedKey present, the wait is only recorded; its later ask() does the prompting.
    if (owed_ != nullptr) {
        owed_->owe();
        return;
    }
    PressAnyKey(console_);
    console_.endLine();
}

} // namespace tovik
