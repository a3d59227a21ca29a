#pragma once

#include "platform/files/host_file.h"

#include <string_view>

namespace tovik {

// What the store asks of the layer above when it cannot go on or has something to tell:
// the store itself shows nothing. The ends do not return.
class StoreFailure {
public:
    virtual ~StoreFailure() = default;

    // An operating-system failure the program has no answer for.
    [[noreturn]] virtual void ioError(const IoError& error) const = 0;
    // The list does not hold what the table says it holds (changed behind our back).
    [[noreturn]] virtual void listError(std::string_view listName) const = 0;

    // A line for the user while a rewrite cut short is finished or undone, and the wait
    // after the last one.
    virtual void notice(std::string_view line) const = 0;
    virtual void noticesDone() const = 0;

protected:
    StoreFailure() = default;
    StoreFailure(const StoreFailure&) = default;
    StoreFailure& operator=(const StoreFailure&) = default;
};

} // namespace tovik
