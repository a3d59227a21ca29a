/*
 * Turns the action table into a page of text with colour codes, five names to a row, and stores it
 * as ACTIONS.ASC. The lines are built first, then joined into one string of bytes, which is handed
 * whole to the file replacement. The table is only read.
 */
#include "store/printable_list.h"

#include "platform/dos/dos_io.h"
#include "platform/files/replace_file.h"

namespace tovik {
namespace {

constexpr std::size_t ColumnWidth = 16;
constexpr int NamesPerRow = 5;
constexpr std::string_view Title = "TOVIK v1.00 Exp. List of Actions";

// A name of 16 or more characters gets no blanks; without the test the unsigned subtraction would
// wrap to a huge count.
std::string padded(const std::string& name) {
    return name + std::string(name.size() < ColumnWidth ? ColumnWidth - name.size() : 0, ' ');
}

} // namespace

std::vector<std::string> PrintableListLines(const ActionTable& table, int renegadeVersion) {
    std::vector<std::string> out;
    const auto line = [&out](std::string text) { out.push_back(std::move(text)); };
    // The title has 32 characters, so 24 blanks go before it.
    const std::string centre((80 - Title.size()) / 2, ' ');
    line("|16" + std::string(renegadeVersion == 1 ? "@7" : "%CL") + centre + "|14" +
         std::string(Title) + "|03");
    line("");
    int slot = 1;
    // Stops while one to five names are left: with 10 names this loop writes 1 to 5, and 6 to 10
    // go into the last row.
    for (; slot <= table.Count - NamesPerRow; slot += NamesPerRow) {
        std::string row;
        for (int k = 0; k < NamesPerRow - 1; ++k) {
            row += padded(table.Names(slot + k));
        }
        line(row + table.Names(slot + NamesPerRow - 1));
    }
    std::string last;
    for (; slot <= table.Count; ++slot) {
        last += padded(table.Names(slot));
    }
    // With no names in the table this is an empty line.
    line(last);
    line("");
    line("    |11To use a listed action, type |14/|15[ACTION] [USER]");
    line("       |11 where |15[USER] |11is who to direct the action to.");
    return out;
}

std::string PrintableList(const ActionTable& table, int renegadeVersion) {
    std::string bytes;
    for (const auto& line : PrintableListLines(table, renegadeVersion)) {
        bytes += line + "\r\n";
    }
    return bytes;
}

void MakeActionList(const StoreFailure& failure, const DosView& dos, const ActionTable& table,
                    std::string_view miscDir, int renegadeVersion) {
    const DosView::Step step(dos);
    // Written aside and renamed into place: callers see the old list whole until the new one
    // is complete, and a full disk leaves the old one as it was.
    const std::string asc = std::string(miscDir) + "ACTIONS.ASC";
    const std::string aside = std::string(miscDir) + "ACTIONS.$$$";
    IoError error;
    if (!RegularOrAbsent(dos, asc, error) || !RegularOrAbsent(dos, aside, error)) {
        failure.ioError(error);
    }
    const auto from = HostPathOf(dos, aside, error);
    // Looked up only if the first path was found, so `error` keeps the first failure and testing
    // `to` covers both.
    const auto to = from ? HostPathOf(dos, asc, error) : std::nullopt;
    // Whoever could read the former list (the board's own account) can read the new one.
    if (!to || !ReplaceFile(*to, *from, PrintableList(table, renegadeVersion),
                            NewFileAccess{.sameAs = *to}, error)) {
        failure.ioError(error);
    }
}

} // namespace tovik
