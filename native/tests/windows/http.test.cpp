#include "platform/http_fetch.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

// Refused before any connection is made: nothing here leaves the machine.
TEST(WindowsHttp, FetchesOnlyHttpsAddresses) {
    for (const char* url : {"http://127.0.0.1:9/feed", "ftp://127.0.0.1/feed", "file:///C:/feed.json"}) {
        const auto text = fetch_text(url);
        ASSERT_FALSE(text) << url;
        const auto posted = post_json(url, "{}");
        ASSERT_FALSE(posted) << url;
    }
    EXPECT_EQ(fetch_text("http://127.0.0.1:9/feed").error(), "only https addresses are fetched");
}

TEST(WindowsHttp, RefusesAPrivateCertificateBundle) {
    const auto text = fetch_text("https://127.0.0.1:9/feed", "Z:/tmp/ca.pem");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "a private certificate bundle is not used on this system");
}

TEST(WindowsHttp, FailsWhenNothingListens) {
    // Port 9 on loopback (discard) is closed here; the connection is refused.
    const auto text = fetch_text("https://127.0.0.1:9/feed");
    EXPECT_FALSE(text);
}

}  // namespace
}  // namespace zemvo::platform
