#pragma once

#include <string_view>

namespace tovik::faults {

// The file operations a test can make fail or crash at. OpenDirectory is the set-up of a
// listing (the directory's descriptor), ReadDirectory the reading of its names, Stat the
// look at one name (its kind, its stamp, whether it is taken).
enum class Operation {
    Create,
    Open,
    Read,
    Write,
    Flush,
    Close,
    Rename,
    Delete,
    Truncate,
    Link,
    OpenDirectory,
    ReadDirectory,
    Stat,
};

// Asked by the file layer right before each operation: 0 to go on, or the errno the
// operation is to fail with. The platform library's own version always says 0; test
// builds link an object in its place that they can arm (see tests/support/file_faults.h),
// which may also end the process there as a crash would.
int Check(Operation operation, std::string_view path);

// The host's own code (IoError::code) of a failure that Check asked for with this errno.
int InjectedCode(int error);

// Whether the DOS view may keep a directory's listing from one use to the next. Always in
// the program; in tests only where a test asks for it and has armed no fault: a count of
// operations must not depend on how long ago a test made its directories, nor on whether
// a fault is armed.
bool ListingsMayBeKept();

// What Check may also say of a flush: report success without making anything durable, as
// a program that left the flush out would. Only tests say it.
inline constexpr int Skip = -1;

} // namespace tovik::faults
