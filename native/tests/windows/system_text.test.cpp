#include "platform/system_error.hpp"

#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace zemvo::platform {
namespace {

TEST(WindowsSystemErrorText, IsTheSystemMessageThenTheCode) {
    // The message is in the user's language; only its shape and the code are fixed.
    for (const int code : {2, 5, 50, 87, 223}) {
        const std::string text = system_error_text(code);
        const std::string tail = " (os error " + std::to_string(code) + ")";
        ASSERT_TRUE(text.ends_with(tail)) << text;
        const std::string message = text.substr(0, text.size() - tail.size());
        EXPECT_FALSE(message.empty()) << code;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_FALSE(std::isspace(static_cast<unsigned char>(message.back()))) << text;
    }
}

TEST(WindowsSystemErrorText, NamesTheCallingThreadsLastFailure) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(test_support::os_error_part(last_system_error_text()), "(os error 2)");
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(test_support::os_error_part(last_system_error_text()), "(os error 5)");
}

}  // namespace
}  // namespace zemvo::platform
