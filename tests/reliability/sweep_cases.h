#pragma once

// The operations that change files, each from a start on a configured installation to the
// place where the program waits again, as the sweeps run them.
#include "list_checks.h"
#include "scripted_changes.h"

#include <ostream>
#include <string>
#include <vector>

namespace tovik::test {

inline const std::string WithoutLastLineEnd = StartList.substr(0, StartList.size() - 2);
inline const std::string LowerCaseHug =
    ListRecord("SMILE") + ListRecord("hug") + ListRecord("KISS");
inline const std::string CorrectedHug =
    ListRecord("SMILE") + ListRecord("HUG", {"hug one", "hug two", "hug three", "hug four"}) +
    ListRecord("KISS");

// One operation that changes files, from a start on a configured installation to the
// place where the program waits again; the script ends there.
struct SweepCase {
    const char* what;
    std::string list;         // ACTIONS.LST at the start
    std::vector<DosKey> keys; // the whole session
    std::string changed;      // ACTIONS.LST once the operation is done
    bool correctsAtStart;     // every start corrects the list, so only `changed` settles
    int savedScheme = 0;      // Setup: the scheme of the record it writes
    bool makesAsc = false;
    // What an interrupted rewrite left: ACTIONS.TMP at the start, and no ACTIONS.LST then.
    std::string tmpAtStart{};
    bool noListAtStart = false;
    // Some flushes only hasten what the next start would do anyway: a cut that undoes the
    // recovery leaves the same leftovers, and the next start recovers them again. And Setup
    // replaces two files in one directory (the program file, then the remembered mapping
    // beside it): the second's flush of that directory makes the first rename durable too.
    bool everyFlushMatters = true;
};

// The files of the case, on a configured installation.
inline void InstallCase(Installation& fresh, const SweepCase& c) {
    fresh.writeProgramFile(Installation::Configured());
    if (c.noListAtStart) {
        fresh.tree.dir("c/RENEGADE/MISC");
    } else {
        fresh.tree.file("c/RENEGADE/MISC/ACTIONS.LST", c.list);
    }
    if (!c.tmpAtStart.empty()) {
        fresh.tree.file("c/RENEGADE/MISC/ACTIONS.TMP", c.tmpAtStart);
    }
}
inline void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.what;
}

inline const SweepCase SweepCases[] = {
    {"correction at start-up", LowerCaseHug, Script({" "}), CorrectedHug, true},
    {"create", StartList, CreateWink, StartList + WinkRecord, false},
    {"create without a final line end", WithoutLastLineEnd, CreateWink, StartList + WinkRecord,
     false},
    {"edit", StartList, EditKiss, EditedList, false},
    {"delete", StartList, Script({"D", "HUG\r", "y"}), ListRecord("SMILE") + ListRecord("KISS"),
     false},
    {"alphabetize", StartList, Script({"A", "y", " "}),
     ListRecord("HUG") + ListRecord("KISS") + ListRecord("SMILE"), false},
    // Tab to the scheme field, the next scheme, Enter, Yes.
    {"setup save",
     StartList,
     Script({"S", "\t\t", "+", "\r", "y"}),
     StartList,
     false,
     2,
     false,
     {},
     false,
     false},
    {"make ACTIONS ASC", StartList, Script({"M"}), StartList, false, 0, true},
    // A rewrite cut off before the new list took the name: the new one may be partial.
    {"recovery of the original", StartList, Script({" "}), StartList, false, 0, false,
     WithoutLastLineEnd.substr(0, 9), false, false},
    // Cut off between the renames: ACTIONS.TMP is the whole new list.
    {"recovery of the update", EditedList, Script({" "}), EditedList, false, 0, false, EditedList,
     true, false},
};

} // namespace tovik::test
