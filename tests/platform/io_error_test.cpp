#include "platform/files/host_file.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace tovik {
namespace {

#ifndef _WIN32
// The host's codes that the code above the host tells apart, and what each reads as there.
TEST(IoErrorTest, HostCodesReadAsTheirFault) {
    const struct {
        int code;
        IoFault fault;
    } cases[] = {
        {0, IoFault::None},
        {ENOENT, IoFault::Missing},
        {ENOTDIR, IoFault::Missing},
        {EEXIST, IoFault::Exists},
        {ENOSPC, IoFault::NoSpace},
        {EDQUOT, IoFault::NoSpace},
        {EACCES, IoFault::Denied},
        {EPERM, IoFault::NotPermitted},
        {EXDEV, IoFault::CrossDevice},
        {ENOSYS, IoFault::Unsupported},
        {EOPNOTSUPP, IoFault::Unsupported},
        {EINVAL, IoFault::Invalid},
        {EMLINK, IoFault::TooManyLinks},
        {ENODEV, IoFault::NoDrive},
        {EIO, IoFault::Damaged},
        {EBUSY, IoFault::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IoError({"open", "/x", c.code}).fault(), c.fault) << std::strerror(c.code);
    }
}
#endif

// A fault the program finds itself is told as the host tells it, unless it says why.
TEST(IoErrorTest, OwnFaultsReadAsTheHostWouldSayThem) {
    const IoError shortRead = IoError::Of(IoFault::Damaged, "read", "/srv/TOVIK");
    EXPECT_EQ(shortRead.fault(), IoFault::Damaged);
    EXPECT_TRUE(shortRead.message().starts_with("Cannot read /srv/TOVIK: "));
    EXPECT_GT(shortRead.reason().size(), 3u);
#ifndef _WIN32
    EXPECT_EQ(shortRead.reason(), std::strerror(EIO));
#endif

    const IoError refused = IoError::Of(IoFault::Damaged, "commit", "/srv/ACTIONS.TMP", "wrong");
    EXPECT_EQ(refused.message(), "Cannot commit /srv/ACTIONS.TMP: wrong");
}

} // namespace
} // namespace tovik
