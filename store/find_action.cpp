#include "store/find_action.h"

#include "platform/dos_name.h"
#include "store/copy_list.h"
#include "store/list_io.h"

namespace tovik {

void FindActionInFile(Console& console, const DosView& dos, ActionList& list,
                      std::string_view name) {
    {
        ListReader reader(console, dos, list.Files.Lst);
        std::string nameLine;
        while (!reader.atEnd()) {
            if (reader.readRecord(nameLine, list.Entry) < 4) {
                break;
            }
            if (DosUpper(nameLine) == name) {
                return;
            }
        }
    }
    ListError(console, list);
}

} // namespace tovik
