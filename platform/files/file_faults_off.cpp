/*
 * Lets every file operation go ahead and directory listings be kept.
 */
#include "platform/files/file_faults.h"

namespace tovik::faults {

int Check(Operation, std::string_view) {
    return 0;
}

bool ListingsMayBeKept() {
    return true;
}

} // namespace tovik::faults
