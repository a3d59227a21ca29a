#include "store/copy_list.h"

namespace tovik {

void CopyList(const StoreFailure& failure, const DosView& dos, ActionList& list,
              const RecordCopy& copy, const std::function<void(ListWriter&)>& after) {
    ListReader reader(failure, dos, list.Files.Lst);
    ListWriter writer(failure, dos, list.Files.Tmp);
    std::string nameLine;
    while (!reader.atEnd()) {
        if (reader.readRecord(nameLine, list.Scratch) < 4) {
            failure.listError(list.Files.Lst);
        }
        copy(writer, nameLine, list.Scratch);
    }
    if (after) {
        after(writer);
    }
    writer.finish();
}

} // namespace tovik
