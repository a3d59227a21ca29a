#pragma once

#include "platform/files/host_file.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tovik {

// The listings of the host directories the DOS view looked into. A board's directory can
// hold thousands of files, and one change looks up several names in it: a listing is kept
// while the directory's own stamp (one look per use) says it is unchanged, and only where
// that stamp proves it: a directory changed in the last two seconds, so recently that a
// later change could bear the same times, is listed again at every use. Within one step of
// the program (see DosView::Step), a listing its stamp cannot prove answers the step's
// further names all the same, for a moment at most: one step sees one state of the directory.
// Each directory's names keep their storage from one listing to the next: a full directory is
// listed again at every change of the list, and storage taken and given back there, among the
// list's own large buffers, left the heap handed back to the system and faulted in again at
// every change.
class DosListings {
public:
    // Valid until the next call on the same DosListings.
    using Names = const std::vector<std::string>*;

    // The entries of a host directory that the DOS view shows, those with valid 8.3 names,
    // as the host spells them, in the host's order. A directory that is not there shows none
    // (`exists` tells); one that cannot be read or looked at is a failure (null).
    Names visible(const std::filesystem::path& dir, bool& exists, IoError& error);

    // The program changed `dir` itself: its listing is read afresh at the next use.
    void forget(const std::filesystem::path& dir);

    // Within a step, the program made the file `name` in `dir` itself, right after a look
    // there: a listing the step keeps takes the name and the directory's new stamp, so that
    // the step's next look needs no new listing.
    void made(const std::filesystem::path& dir, const std::string& name);

    // Steps nest; when the outermost ends, what only a step kept is dropped.
    void beginStep();
    void endStep();

private:
    struct Listing {
        std::vector<std::string> names;
        bool kept = false; // false: only the storage is kept, the names answer nothing
        FileStamp stamp;
        bool proven = false;       // by the stamp: kept across steps
        std::int64_t readAtNs = 0; // when it was read, for one step's use of an unproven one
    };
    bool usable(const Listing& listing, const FileStamp& stamp, std::int64_t nowNs) const;

    std::map<std::string, Listing, std::less<>> listings_;
    int steps_ = 0;
};

// Whether a directory's stamp, taken at `lookedAtNs` (the host's clock, read before the
// look), shows times that no later change can bear again: the directory has been left alone
// for longer than the coarsest file system's granule of time, and the clock's tick.
bool StampProvesListing(const FileStamp& stamp, std::int64_t lookedAtNs, std::int64_t tickNs);

} // namespace tovik
