#pragma once

// What the store tells the layer above, kept as a list of what happened instead of drawn:
// the store's tests speak to it, not to a screen.
#include "platform/dos/dos_io.h"
#include "store/line_reader.h"
#include "store/list_owner.h"
#include "store/list_scan.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik::test {

// Thrown where the program would end: the store's ends do not return.
struct StoreEnded {
    std::string why;
};

class RecordingScreen final : public ListScreen {
public:
    explicit RecordingScreen(const DosView& dos) : dos_(dos) {}

    [[noreturn]] void ioError(const IoError& error) const override {
        said.push_back("ended: " + error.message());
        throw StoreEnded{error.message()};
    }
    [[noreturn]] void listError(std::string_view listName) const override {
        said.push_back("ended: ERROR IN " + std::string(listName));
        throw StoreEnded{"ERROR IN " + std::string(listName)};
    }
    void notice(std::string_view line) const override { said.emplace_back(line); }
    // The wait after the notices: said, so that a wait too many or too few shows.
    void noticesDone() const override { said.emplace_back("notices done"); }

    void waiting(const LockHolder& holder) const override {
        said.push_back("waiting for " + holder.account + " " + std::to_string(holder.pid));
    }
    bool stopWaiting() const override { return giveUp; }
    void listChanged() const override { said.emplace_back("changed"); }
    // Read again as start-up's loading pass reads it, without its screens.
    void reload(ActionList& list) const override {
        said.emplace_back("reloaded");
        IoError error;
        auto file = OpenDosFile(dos_, list.Files.Lst, HostFile::Mode::Read, error);
        if (!file) {
            ioError(error);
        }
        LineReader reader(std::move(*file));
        ScanActionList(reader, list.Table);
    }
    void goingAhead() const override { said.emplace_back("going ahead"); }
    void nothingWritten() const override { said.emplace_back("nothing written"); }

    bool giveUp = false;
    mutable std::vector<std::string> said;

private:
    const DosView& dos_;
};

// Runs `body`: why the store ended it, or nothing when it came back.
inline std::optional<std::string> StoreEnd(const std::function<void()>& body) {
    try {
        body();
    } catch (const StoreEnded& ended) {
        return ended.why;
    }
    return std::nullopt;
}

} // namespace tovik::test
