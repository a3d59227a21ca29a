#include "store/copy_list.h"

#include "console/banner.h"

namespace tovik {

void CopyList(Console& console, const DosView& dos, ActionList& list, const RecordCopy& copy,
              const std::function<void(ListWriter&)>& after) {
    ListReader reader(console, dos, list.Files.Lst);
    ListWriter writer(console, dos, list.Files.Tmp);
    std::string nameLine;
    while (!reader.atEnd()) {
        if (reader.readRecord(nameLine, list.Scratch) < 4) {
            ListError(console, list);
        }
        copy(writer, nameLine, list.Scratch);
    }
    if (after) {
        after(writer);
    }
    writer.finish();
}

void ListError(Console& console, const ActionList& list) {
    console.writeLine("ERROR IN " + list.Files.Lst);
    PressAnyKey(console);
    ExitProgram(console, ExitStatus::Failure);
}

} // namespace tovik
