#include "platform/descriptor_limit.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace zemvo::platform {
namespace {

TEST(DescriptorLimit, SoftLimitIsRaisedToTheHardOne) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
    rlimit low = before;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    raise_descriptor_limit();

    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    if (before.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(after.rlim_cur, before.rlim_max);
    } else {
        EXPECT_GT(after.rlim_cur, 256u);
    }
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

}  // namespace
}  // namespace zemvo::platform
