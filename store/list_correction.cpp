/*
 * Copies the list record by record into the temporary file, correcting names and lines on the way,
 * inside the writing step handed to RewriteList, and refills the table with the names it writes.
 */
#include "store/list_correction.h"

#include "platform/dos/dos_io.h"
#include "store/list_io.h"

namespace tovik {

RewriteOutcome CorrectList(const StoreFailure& failure, const DosView& dos, ActionList& list) {
    ActionTable& table = list.Table;
    // Taken before Count is set to 0, as the names come from the table.
    std::vector<std::string> names = NamesAfter(table);
    // Stamped before the list is opened, so that a change made during the reading comes after this
    // stamp.
    FileStamp read;
    IoError error;
    if (!DosFileStamp(dos, list.Files.Lst, read, error)) {
        failure.ioError(error);
    }
    table.Count = 0;
    return RewriteList(failure, dos, list.Files, read, std::move(names),
                       [&](const StoreFailure& rewriting) {
                           ListReader reader(rewriting, dos, list.Files.Lst);
                           ListWriter writer(rewriting, dos, list.Files.Tmp);
                           std::string nameLine;
                           ActionLines lines;
                           while (!reader.atEnd()) {
                               reader.readRecord(nameLine, lines);
                               const std::string name = CanonicalName(nameLine);
                               for (auto& line : lines.lines) {
                                   if (line.size() > MaxLineLength) {
                                       line.resize(MaxLineLength);
                                   }
                                   line = StorableLine(line);
                               }
                               // The table counts from 1, so Count goes up before it serves as the
                               // index.
                               ++table.Count;
                               table.Names(table.Count) = name;
                               writer.writeRecord(name, lines);
                           }
                           writer.finish();
                           return true;
                       });
}

} // namespace tovik
