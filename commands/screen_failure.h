#pragma once

#include "console/banner.h"
#include "console/console.h"
#include "store/store_failure.h"

namespace tovik {

// The store's failures and notices on the screen: a fatal error ends the run with its one
// line, "ERROR IN" and the list's name with a key wait, the notices as lines of their own.
// Given an OwedKey (work under the list's lock), the key after the notices is owed to it.
class ScreenFailure final : public StoreFailure {
public:
    explicit ScreenFailure(Console& console, OwedKey* owed = nullptr)
        : console_(console), owed_(owed) {}

    [[noreturn]] void ioError(const IoError& error) const override;
    [[noreturn]] void listError(std::string_view listName) const override;
    void notice(std::string_view line) const override;
    void noticesDone() const override;

private:
    Console& console_;
    OwedKey* owed_;
};

} // namespace tovik
