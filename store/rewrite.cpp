#include "store/rewrite.h"

#include "platform/dos/dos_io.h"
#include "platform/dos/dos_name.h"
#include "store/list_io.h"
#include "store/safe_rewrite.h"

#include <algorithm>
#include <cstdlib>

namespace tovik {
namespace {

// Passes every end on only after removing ACTIONS.TMP, so that a rewrite that cannot go on
// leaves no half-made list behind it.
class RewriteFailure : public StoreFailure {
public:
    RewriteFailure(const StoreFailure& outer, const DosView& dos, const ListFiles& files)
        : outer_(outer), dos_(dos), files_(files) {}

    [[noreturn]] void ioError(const IoError& error) const override {
        removeTmp();
        outer_.ioError(error);
        std::abort(); // the outer end does not return either
    }
    [[noreturn]] void listError(std::string_view listName) const override {
        removeTmp();
        outer_.listError(listName);
        std::abort();
    }
    void notice(std::string_view line) const override { outer_.notice(line); }
    void noticesDone() const override { outer_.noticesDone(); }

    void removeTmp() const {
        IoError ignored;
        bool there = false;
        // Only a file of ours: something odd under the name was refused, and stays.
        if (RegularOrAbsent(dos_, files_.Tmp, ignored) &&
            DosNameInUse(dos_, files_.Tmp, there, ignored) && there) {
            dos_.Delete(files_.Tmp, ignored);
        }
    }

private:
    const StoreFailure& outer_;
    const DosView& dos_;
    const ListFiles& files_;
};

// Whether ACTIONS.TMP, read as the loader would read it, holds `names` in that order, every
// record whole: nothing but the reading itself, no copy of a name.
bool holdsInOrder(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                  const std::vector<std::string>& names) {
    ListReader reader(failure, dos, files.Tmp);
    std::size_t next = 0;
    while (!reader.atEnd()) {
        if (next == names.size() || !IsDosUpperOf(reader.readLineView(), names[next])) {
            return false;
        }
        ++next;
        for (int lines = 0; lines < 4; ++lines) {
            if (reader.atEnd()) {
                return false;
            }
            reader.readLineView();
        }
    }
    return next == names.size();
}

// Whether ACTIONS.TMP is still the file `written` tells of, with `names` in that order.
bool toldInOrder(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                 const WrittenList& written, const std::vector<std::string>& names) {
    FileStamp now;
    IoError error;
    if (!DosFileStamp(dos, files.Tmp, now, error)) {
        failure.ioError(error);
    }
    if (now != written.stamp || now.size != written.size || written.names.size() != names.size()) {
        return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!IsDosUpperOf(written.names[i], names[i])) {
            return false;
        }
    }
    return true;
}

// The names of ACTIONS.TMP as the loader would take them, sorted; a record cut short, or
// anything behind one, counts as a name of its own so that the comparison fails.
std::vector<std::string> writtenNames(const StoreFailure& failure, const DosView& dos,
                                      const ListFiles& files) {
    std::vector<std::string> names;
    ListReader reader(failure, dos, files.Tmp);
    while (!reader.atEnd()) {
        std::string name = DosUpper(reader.readLineView());
        int lines = 0;
        for (; lines < 4 && !reader.atEnd(); ++lines) {
            reader.readLineView();
        }
        names.push_back(lines == 4 ? std::move(name) : std::string("\r"));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> NamesAfter(const ActionTable& table, const ListChange& change) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(table.Count) + 1);
    bool removed = change.removed.empty();
    bool added = change.added.empty();
    for (int i = 1; i <= table.Count; ++i) {
        if (!removed && table.Names(i) == change.removed) {
            removed = true;
            // A name renamed keeps its place, as it does in the list.
            if (!added) {
                names.push_back(change.added);
                added = true;
            }
            continue;
        }
        names.push_back(table.Names(i));
    }
    if (!added) {
        names.push_back(change.added);
    }
    return names;
}

RewriteOutcome RewriteList(const StoreFailure& failure, const DosView& dos, const ListFiles& files,
                           const std::optional<FileStamp>& expected, std::vector<std::string> names,
                           const std::function<bool(const StoreFailure& failure)>& write,
                           const std::optional<ListBytes>& known,
                           const std::optional<WrittenList>* written) {
    const DosView::Step step(dos);
    const RewriteFailure guard(failure, dos, files);
    if (!write(guard)) {
        guard.removeTmp();
        return RewriteOutcome::Refused;
    }
    // What the write told of the file it made, while the file is as it left it; else the
    // file read back. A copy keeps the order of the names; only a reordered list needs them
    // sorted.
    const bool told =
        written != nullptr && *written && toldInOrder(guard, dos, files, **written, names);
    if (!told && !holdsInOrder(guard, dos, files, names)) {
        std::sort(names.begin(), names.end());
        if (writtenNames(guard, dos, files) != names) {
            guard.ioError(
                IoError::Of(IoFault::Damaged, "commit", files.Tmp,
                            "it does not hold the actions it should; ACTIONS.LST is unchanged"));
        }
    }
    return CommitRewrite(failure, dos, files, expected, known) == CommitOutcome::Committed
               ? RewriteOutcome::Committed
               : RewriteOutcome::ChangedMeanwhile;
}

} // namespace tovik
