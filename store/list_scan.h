#pragma once

#include "platform/files/host_file.h"
#include "store/action_list.h"
#include "store/line_reader.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// What the loading pass finds wrong with a list. Fatal faults leave the list to the sysop;
// the others are mended by the correction pass.
enum class FindingKind {
    BadNameCharacter, // a blank, ^, % or | in the name line
    BadNameLength,    // empty or longer than 15 characters
    NameNotCanonical, // blanks around it or lower-case letters: the correction mends it
    LineTooLong,      // a text line over 256 characters: cut by the correction
    LineNotStorable,  // a CR or trailing line feed the correction drops
    Duplicate,        // the name of an earlier record, as the correction would write it
    CutShort,         // the file ends before the record's four text lines
    OverCapacity,     // the record past the 2000 a list can hold
};

struct ListFinding {
    FindingKind kind;
    int lineNumber = 0;   // the file line it is about, from 1
    std::string nameLine; // the record's name line as read
    // LineTooLong, LineNotStorable: which text line (1 to 4); CutShort: how many text lines
    // there were; Duplicate: how many earlier records have the name.
    int number = 0;
    std::size_t length = 0; // LineTooLong: the line's length
    int earlierLine = 0;    // Duplicate: the name line of the first earlier record
    bool fatal() const;
};

// One text line as read, for checks beyond the loading pass.
struct ScannedLine {
    int lineNumber;
    int nameLineNumber;
    std::string_view nameLine;
    int k; // 1 to 4
    std::string_view text;
};
using ScannedLineVisitor = std::function<void(const ScannedLine&)>;
// Takes each finding as it is found, instead of keeping it in the scan's findings.
using ListFindingVisitor = std::function<void(const ListFinding&)>;

struct ListScan {
    std::vector<ListFinding> findings; // in the order the loading pass reports them
    bool correctable = false;
    bool fatal = false;
    std::optional<IoError> error; // the read that failed; the findings before it stand
    int lines = 0;                // how many lines were read
};

// Reads a whole list as the loading pass does, filling `table` with the names as the
// correction would write them, and gives everything it finds. Touches no screen.
ListScan ScanActionList(LineReader& reader, ActionTable& table,
                        const ScannedLineVisitor& visit = {}, const ListFindingVisitor& found = {});

} // namespace tovik
