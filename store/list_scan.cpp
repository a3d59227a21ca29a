#include "store/list_scan.h"

#include <unordered_map>

namespace tovik {

bool ListFinding::fatal() const {
    switch (kind) {
    case FindingKind::NameNotCanonical:
    case FindingKind::LineTooLong:
    case FindingKind::LineNotStorable:
        return false;
    default:
        return true;
    }
}

namespace {

class Scanner {
public:
    Scanner(LineReader& reader, ActionTable& table, const ScannedLineVisitor& visit)
        : reader_(reader), table_(table), visit_(visit) {}

    ListScan run() {
        table_.Count = 0;
        earlier_.reserve(ActionTable::Capacity);
        while (!atEnd() && !scan_.error) {
            if (!record()) {
                break;
            }
        }
        return std::move(scan_);
    }

private:
    bool atEnd() {
        IoError error;
        bool end = true;
        if (!reader_.atEnd(error, end)) {
            scan_.error = error;
        }
        return end;
    }
    bool readLine(std::string& line) {
        IoError error;
        if (!reader_.readLine(line, error)) {
            scan_.error = error;
            return false;
        }
        ++lineNumber_;
        return true;
    }
    // A text line is only looked at: a view of the reader's block, valid until the next read.
    bool readLineView(std::string_view& line) {
        IoError error;
        if (!reader_.readLineView(line, error)) {
            scan_.error = error;
            return false;
        }
        ++lineNumber_;
        return true;
    }
    void add(ListFinding finding) {
        (finding.fatal() ? scan_.fatal : scan_.correctable) = true;
        scan_.findings.push_back(std::move(finding));
    }

    // One record; false when the file ended inside it or could not be read.
    bool record() {
        std::string nameLine;
        if (!readLine(nameLine)) {
            return false;
        }
        const int nameLineNumber = lineNumber_;
        const std::string canonical = CanonicalName(nameLine);
        if (nameLine != canonical) {
            add({.kind = FindingKind::NameNotCanonical,
                 .lineNumber = nameLineNumber,
                 .nameLine = nameLine});
        }
        const std::string slotName = canonical.substr(0, MaxNameLength);
        const bool fits = table_.Count < ActionTable::Capacity;
        if (fits) {
            table_.Names(table_.Count + 1) = slotName;
        } else if (!overCapacity_) {
            add({.kind = FindingKind::OverCapacity,
                 .lineNumber = nameLineNumber,
                 .nameLine = nameLine});
            overCapacity_ = true;
        }
        if (HasForbiddenNameChar(nameLine)) {
            add({.kind = FindingKind::BadNameCharacter,
                 .lineNumber = nameLineNumber,
                 .nameLine = nameLine});
        }
        if (nameLine.empty() || nameLine.size() > MaxNameLength) {
            add({.kind = FindingKind::BadNameLength,
                 .lineNumber = nameLineNumber,
                 .nameLine = nameLine});
        }
        std::string_view line;
        for (int k = 1; k <= 4; ++k) {
            if (atEnd()) {
                if (!scan_.error) {
                    add({.kind = FindingKind::CutShort,
                         .lineNumber = nameLineNumber,
                         .nameLine = nameLine,
                         .number = k - 1});
                }
                return false;
            }
            if (nameLine.empty()) {
                break; // the next line is read as a name line
            }
            if (!readLineView(line)) {
                return false;
            }
            if (line.size() > MaxLineLength) {
                add({.kind = FindingKind::LineTooLong,
                     .lineNumber = lineNumber_,
                     .nameLine = nameLine,
                     .number = k,
                     .length = line.size()});
            }
            // Only the last line of a file can end in a line feed; written back with its
            // CR LF it would swallow whatever follows it. Repaired silently. (A CR read
            // from the file is always right behind a line feed, so that is all to check.)
            if (!line.empty() && line.back() == '\n') {
                add({.kind = FindingKind::LineNotStorable,
                     .lineNumber = lineNumber_,
                     .nameLine = nameLine,
                     .number = k});
            }
            if (visit_) {
                visit_(ScannedLine{lineNumber_, nameLineNumber, nameLine, k, line});
            }
        }
        // Compared as the correction would write them: names that differ only in case
        // would become two records of one name, which the next start refuses.
        if (const auto found = earlier_.find(slotName); found != earlier_.end()) {
            add({.kind = FindingKind::Duplicate,
                 .lineNumber = nameLineNumber,
                 .nameLine = nameLine,
                 .number = found->second.count,
                 .earlierLine = found->second.firstLine});
        }
        if (fits) {
            auto& seen = earlier_[slotName];
            if (seen.count++ == 0) {
                seen.firstLine = nameLineNumber;
            }
            ++table_.Count;
        }
        return true;
    }

    struct Seen {
        int count = 0;
        int firstLine = 0;
    };

    LineReader& reader_;
    ActionTable& table_;
    const ScannedLineVisitor& visit_;
    ListScan scan_;
    int lineNumber_ = 0;
    bool overCapacity_ = false;
    // How many slots hold each name so far: the duplicate test without comparing every
    // pair.
    std::unordered_map<std::string, Seen> earlier_;
};

} // namespace

ListScan ScanActionList(LineReader& reader, ActionTable& table, const ScannedLineVisitor& visit) {
    return Scanner(reader, table, visit).run();
}

} // namespace tovik
