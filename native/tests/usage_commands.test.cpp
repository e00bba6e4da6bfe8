#include "usage/usage_commands.hpp"
#include "usage/usage_report.hpp"

#include "support/call_command.hpp"
#include "support/local_https_server.hpp"

#include <gtest/gtest.h>

namespace zemvo::usage {
namespace {

using vendor_test::LocalHttpsServer;

constexpr const char* report_path = "/wp-json/velkarn/v1/ping";

Answer send_ping(const VendorServer& server, Json args) {
    CommandTable table;
    register_usage_commands(table, server);
    return vendor_test::call_command(table, "send_ping", std::move(args));
}

Json ping_args(std::string id, std::string locale = "en-GB", std::string state = "start") {
    return {{"installId", std::move(id)}, {"locale", std::move(locale)}, {"state", std::move(state)}};
}

TEST(SendPing, TrueOnlyForAStatusBelowFourHundred) {
    const std::pair<int, bool> cases[] = {{200, true}, {204, true}, {500, false}, {404, false}};
    for (const auto& [status, delivered] : cases) {
        LocalHttpsServer server(Json{{report_path, {{"status", status}}}});
        const Answer answer = send_ping(server.vendor(), ping_args("0f8c2a1e-5b7d-4c3a-9e2f-1a2b3c4d5e6f"));
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, Json(delivered)) << status;
        EXPECT_EQ(server.requests().size(), 1u) << status;  // no retry
    }
}

TEST(SendPing, PostsTheCleanedReport) {
    LocalHttpsServer server(Json{{report_path, {{"status", 200}}}});
    const Answer answer = send_ping(server.vendor(), ping_args("  0F8C2A1E-ABCD ", "es-419", "Start"));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(true));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], report_path);
    EXPECT_EQ(requests[0]["body"], R"({"app":"zemvo","install_id":"0f8c2a1e-abcd","locale":"es-","os":")" +
                                       std::string(os_name()) + R"(","state":"start","version":"1.0.16"})");
}

TEST(SendPing, ARefusedIdMakesNoRequest) {
    LocalHttpsServer server(Json{{report_path, {{"status", 200}}}});
    for (const std::string& id : {std::string("abcdefg"), std::string("abcd_efgh"), std::string(65, 'a')}) {
        const Answer answer = send_ping(server.vendor(), ping_args(id));
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, Json(false)) << id;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(SendPing, UnreachableServerIsFalse) {
    const Answer answer = send_ping({"127.0.0.1:9", vendor_test::test_certs().ca().string()}, ping_args("abcdefgh"));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(false));
}

TEST(SendPing, ArgumentsAreRequiredStrings) {
    const Answer missing = send_ping({"127.0.0.1:9", {}}, {{"installId", "abcdefgh"}, {"state", "start"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              "invalid args `locale` for command `send_ping`: command send_ping missing required key locale");
    const Answer mistyped = send_ping({"127.0.0.1:9", {}}, {{"installId", 12345678}, {"locale", ""}, {"state", ""}});
    ASSERT_FALSE(mistyped);
    EXPECT_TRUE(mistyped.error().starts_with("invalid args `installId` for command `send_ping`: ")) << mistyped.error();
}

}  // namespace
}  // namespace zemvo::usage
