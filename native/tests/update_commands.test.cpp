#include "update/update_commands.hpp"

#include "support/call_command.hpp"
#include "support/local_https_server.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zemvo::update {
namespace {

using vendor_test::LocalHttpsServer;

CommandTable table_for(VendorServer server) {
    CommandTable table;
    register_update_commands(table, std::move(server));
    return table;
}

std::vector<std::string> paths(const LocalHttpsServer& server) {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
    return out;
}

TEST(CheckUpdate, MovesFromAMissingFeedToTheVersionFile) {
    LocalHttpsServer server({{"/brisvel/version.json", {{"body", R"({"version":"v1.0.17"})"}}},
                             {"/brisvel/", {{"body", "Zemvo 9.9.9"}}}});
    const Answer answer = vendor_test::call_command(table_for(server.vendor()), "check_update");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(to_json_text(*answer), R"({"available":true,"current":"1.0.16","latest":"1.0.17","source":"version.json",)"
                                     R"("url":"https://)" + server.host() + R"(/brisvel/"})");
    EXPECT_EQ(paths(server), (std::vector<std::string>{"GET /wp-json/velkarn/v1/updates/zemvo",
                                                        "GET /brisvel/version.json"}));
}

TEST(CheckUpdate, ReadsTheFeedFirstAndTheDownloadPageLast) {
    struct Case {
        Json routes;
        const char* latest;
        const char* source;
        bool available;
    };
    const Case cases[] = {
        {{{"/wp-json/velkarn/v1/updates/zemvo", {{"body", R"([{"slug":"Zemvo","version":"1.0.16"}])"}}}},
         "1.0.16", "update feed", false},
        {{{"/wp-json/velkarn/v1/updates/zemvo", {{"body", R"({"version":"1.0.17-beta"})"}}},
          {"/brisvel/version.json", {{"status", 500}}},
          {"/brisvel/", {{"body", "<h1>Zemvo 1.1.0</h1>"}}}},
         "1.1.0", "download page", true},
        {{{"/wp-json/velkarn/v1/updates/zemvo", {{"fill", {10'485'761, " "}}}},
          {"/brisvel/version.json", {{"body", R"({"version":"1.0.9"})"}}}},
         "1.0.9", "version.json", false},
    };
    for (const auto& c : cases) {
        LocalHttpsServer server(c.routes);
        const Answer answer = vendor_test::call_command(table_for(server.vendor()), "check_update");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["latest"], c.latest) << c.routes.dump();
        EXPECT_EQ((*answer)["source"], c.source) << c.routes.dump();
        EXPECT_EQ((*answer)["available"], c.available) << c.routes.dump();
    }
}

TEST(CheckUpdate, NothingFoundIsAnAnswerWithoutSource) {
    // Every source missing on a live server, and no server at all (port 9 is closed).
    LocalHttpsServer empty(Json::object());
    for (const VendorServer& server : {empty.vendor(), VendorServer{"127.0.0.1:9", empty.vendor().ca_bundle}}) {
        const Answer answer = vendor_test::call_command(table_for(server), "check_update");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(to_json_text(*answer), R"({"available":false,"current":"1.0.16","latest":null,"url":"https://)" +
                                             server.host + R"(/brisvel/"})");
    }
    EXPECT_EQ(empty.requests().size(), 3u);
}

TEST(CheckUpdate, UsesTheConfiguredHostByDefault) {
    // Only the address is looked at: nothing is fetched here.
    EXPECT_EQ(configured_vendor().url(download_page_path), std::string("https://") + ZEMVO_VENDOR_HOST + "/brisvel/");
    EXPECT_TRUE(configured_vendor().ca_bundle.empty());
}

// open_download_page runs whatever "xdg-open" the PATH finds: here a stand-in
// that writes down its arguments, so no real browser starts.
TEST(OpenDownloadPage, HandsTheAddressToTheSystemsHandler) {
    const vendor_test::TempDir tmp("xdg");
    const auto& dir = tmp.path();
    const auto record = dir / "argv.txt";
    vendor_test::write_file(dir / "xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + ".part'\n"
                        "mv '" + record.string() + ".part' '" + record.string() + "'\n");
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    vendor_test::ScopedEnv path("PATH", dir.string() + ":/usr/bin:/bin");

    const Answer answer = vendor_test::call_command(table_for({"dl.zemvo.example:8443", {}}), "open_download_page");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->is_null());
    // Not waited for: the stand-in writes its record in its own time.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(vendor_test::read_file(record), "1\nhttps://dl.zemvo.example:8443/brisvel/\n");
}

TEST(OpenDownloadPage, FailsWithTheSystemsTextWhenNothingCanOpenIt) {
    const vendor_test::TempDir empty("nopath");
    vendor_test::ScopedEnv path("PATH", empty.path().string());
    const Answer answer = vendor_test::call_command(table_for(configured_vendor()), "open_download_page");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zemvo::update
