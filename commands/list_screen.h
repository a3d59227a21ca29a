#pragma once

#include "console/banner.h"
#include "console/console.h"
#include "store/list_owner.h"

#include <functional>
#include <string>

namespace tovik {

// The list owner's questions and notices on the console, its failures as ScreenFailure
// shows them. Its key prompts come while the lock is held: they are owed to `owed`, which
// the caller asks once the owner is done.
class ConsoleListScreen final : public ListScreen {
public:
    ConsoleListScreen(Console& console, const DosView& dos, std::string listDir, OwedKey& owed)
        : console_(console), dos_(dos), listDir_(std::move(listDir)), owed_(owed) {}

    [[noreturn]] void ioError(const IoError& error) const override;
    [[noreturn]] void listError(std::string_view listName) const override;
    void notice(std::string_view line) const override;
    void noticesDone() const override;

    void waiting(const LockHolder& holder) const override;
    bool stopWaiting() const override;
    void listChanged() const override;
    void reload(ActionList& list) const override;
    void goingAhead() const override;
    void nothingWritten() const override;

private:
    Console& console_;
    const DosView& dos_;
    std::string listDir_;
    OwedKey& owed_;
};

// One change by the list's owner, shown on `console`. A key prompt it owed while it held the
// lock is asked once it is done, the lock given back.
ChangeOutcome ChangeList(Console& console, const DosView& dos, ActionList& list,
                         const std::function<ChangeOutcome(ListOwner&)>& change);

// Who holds the lock, for the waiting message: "sysop2, process 4711, since 19:52".
std::string DescribeHolder(const LockHolder& holder);

} // namespace tovik
