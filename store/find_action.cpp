#include "store/find_action.h"

#include "platform/dos/dos_name.h"
#include "store/copy_list.h"
#include "store/list_io.h"

namespace tovik {

void FindActionInFile(const StoreFailure& failure, const DosView& dos, ActionList& list,
                      std::string_view name) {
    {
        ListReader reader(failure, dos, list.Files.Lst);
        while (!reader.atEnd()) {
            // Only the wanted record's lines are kept; the others are only counted.
            const bool wanted = DosUpper(reader.readLineView()) == name;
            int read = 0;
            for (; read < 4 && !reader.atEnd(); ++read) {
                const std::string_view line = reader.readLineView();
                if (wanted) {
                    list.Entry.Line(read + 1) = line;
                }
            }
            if (read < 4) {
                break;
            }
            if (wanted) {
                return;
            }
        }
    }
    failure.listError(list.Files.Lst);
}

} // namespace tovik
