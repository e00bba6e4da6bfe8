#include "update/bounded_json.hpp"
#include "update/feed.hpp"
#include "update/update_check.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zemvo::update {
namespace {

struct Case {
    const char* what;
    const char* json;
    std::optional<std::string> found;
};

TEST(FindFeedVersion, WalksTheFeedForTheProgramsEntry) {
    const Case cases[] = {
        {"top-level array, name in any case", R"([{"slug":"other","version":"9.9.9"},{"slug":"Zemvo","version":"v1.0.17 "}])",
         "1.0.17"},
        {"each naming member counts", R"([{"programme":"ZEMVO","version":"1.0.20"}])", "1.0.20"},
        {"a naming member that is not a string", R"([{"slug":["zemvo"],"version":"1.0.20"}])", std::nullopt},
        {"first qualifying entry decides", R"([{"id":"zemvo"},{"id":"zemvo","version":"1.0.18"}])", std::nullopt},
        {"non-objects in the array are passed over", R"([1,"zemvo",null,{"key":"zemvo","version":"1.0.19"}])",
         "1.0.19"},
        {"programmes object", R"({"programmes":{"zemvo":{"version":"1.0.17"}}})", "1.0.17"},
        {"programs object", R"({"programs":{"zemvo":{"version":"1.0.17"}}})", "1.0.17"},
        {"programmes array is not looked into", R"({"programmes":[{"name":"zemvo","version":"1.0.17"}]})",
         std::nullopt},
        {"updates holding items", R"({"updates":{"items":[{"key":"ZEMVO","version":"1.0.18"}]}})", "1.0.18"},
        {"data array", R"({"data":[{"name":"zemvo","version":"2.0"}]})", "2.0"},
        {"updates before items before data",
         R"({"data":{"version":"3.0"},"items":{"version":"2.0"},"updates":{"version":"1.0"}})", "1.0"},
        {"an empty list moves on to the next", R"({"updates":[],"items":{"version":"2.0"}})", "2.0"},
        {"own version when the child yields nothing", R"({"zemvo":{"notes":"x"},"version":"1.2.0"})", "1.2.0"},
        {"the child wins over the own version", R"({"zemvo":{"version":"1.0.17"},"version":"1.2.0"})", "1.0.17"},
        {"zemvo member before programmes", R"({"zemvo":{"version":"1.0.1"},"programmes":{"zemvo":{"version":"1.0.2"}}})",
         "1.0.1"},
        {"own version before lists", R"({"version":"1.0.5","updates":{"version":"1.0.6"}})", "1.0.5"},
        {"a beta is not a version", R"({"version":"1.0.17-beta"})", std::nullopt},
        {"a number is not a version text", R"({"version":1.1})", std::nullopt},
        {"member names are case-sensitive", R"({"Zemvo":{"version":"1.0.17"},"Version":"1.0.18"})", std::nullopt},
        {"a scalar feed", R"("1.0.17")", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto feed = parse_bounded_json(c.json);
        ASSERT_TRUE(feed) << c.what;
        EXPECT_EQ(find_feed_version(*feed), c.found) << c.what;
    }
}

TEST(VersionFileVersion, NeedsAnObjectWithAVersionText) {
    const Case cases[] = {
        {"a version text", R"({"version":"1.0.17"})", "1.0.17"},
        {"normalised", R"({"version":" V1.0.17"})", "1.0.17"},
        {"a number", R"({"version":1.0})", std::nullopt},
        {"a top-level array", R"([{"version":"1.0.17"}])", std::nullopt},
        {"not a version", R"({"version":"latest"})", std::nullopt},
        {"missing", R"({"ver":"1.0.17"})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(version_file_version(*parse_bounded_json(c.json)), c.found) << c.what;
}

std::string nested(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(BoundedJson, RefusesDocumentsNestedDeeperThan128) {
    EXPECT_TRUE(parse_bounded_json(nested(128)));
    EXPECT_FALSE(parse_bounded_json(nested(129)));
    EXPECT_FALSE(parse_bounded_json(nested(1'000'000)));  // refused without descending into it
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(parse_bounded_json("[\"" + std::string(500, '[') + "\\\"{\"]"));
    EXPECT_EQ(json_depth(R"({"a":[{"b":"]]]"}],"c":{}})"), 3u);
    EXPECT_FALSE(parse_bounded_json(R"({"version":"1.0.17"} trailing)"));
    // The JSON reader stops at a NUL byte as at the end of the text; what follows
    // one must not be passed over unseen.
    using namespace std::string_literals;
    EXPECT_FALSE(parse_bounded_json("{\"version\":\"1.0.17\"}\0 trailing"s));
    EXPECT_FALSE(parse_bounded_json("88.888\n\0\0\0\0\0\0\0" "88888{\"p}"s));
    EXPECT_FALSE(parse_bounded_json("\0"s));
    EXPECT_FALSE(parse_bounded_json(""));
}

TEST(FindFeedVersion, StopsAtTheDepthBound) {
    // A feed built in code can be deeper than any parsed one; the walk still stops.
    nlohmann::json deep = {{"version", "1.0.17"}};
    for (int i = 0; i < 200; ++i) deep = nlohmann::json{{"updates", deep}};
    EXPECT_EQ(find_feed_version(deep), std::nullopt);
    nlohmann::json shallow = {{"version", "1.0.17"}};
    for (int i = 0; i < 100; ++i) shallow = nlohmann::json{{"updates", shallow}};
    EXPECT_EQ(find_feed_version(shallow), "1.0.17");
}

// latest_version against a table of canned answers per path; a missing path fails.
struct Canned {
    std::map<std::string, std::string, std::less<>> bodies;
    std::vector<std::string> asked;

    FetchPath fetch() {
        return [this](std::string_view path) -> platform::HttpResult<std::string> {
            asked.emplace_back(path);
            const auto it = bodies.find(path);
            if (it == bodies.end()) return std::unexpected("HTTP status 404");
            return it->second;
        };
    }
};

TEST(LatestVersion, TriesTheSourcesInOrder) {
    const std::string feed(feed_path), file(version_file_path), page(download_page_path);
    struct Order {
        const char* what;
        std::map<std::string, std::string, std::less<>> bodies;
        std::optional<Found> found;
        std::size_t asked;
    };
    const Order cases[] = {
        {"feed first", {{feed, R"({"version":"1.0.17"})"}, {file, R"({"version":"2.0.0"})"}},
         Found{"1.0.17", feed_label}, 1},
        {"feed fails", {{file, R"({"version":"2.0.0"})"}}, Found{"2.0.0", version_file_label}, 2},
        {"feed not JSON", {{feed, "<html>"}, {file, R"({"version":"2.0.0"})"}}, Found{"2.0.0", version_file_label}, 2},
        {"programmes array in the feed", {{feed, R"({"programmes":[{"name":"zemvo","version":"1.0.17"}]})"},
                                          {file, R"({"version":"1.0.18"})"}},
         Found{"1.0.18", version_file_label}, 2},
        {"feed too deep", {{feed, nested(129, R"({"version":"1.0.17"})")}, {file, R"({"version":"2.0.0"})"}},
         Found{"2.0.0", version_file_label}, 2},
        {"beta in the feed, number in the file", {{feed, R"({"version":"1.0.17-beta"})"}, {file, R"({"version":1})"},
                                                   {page, "Zemvo 1.0.19"}},
         Found{"1.0.19", download_page_label}, 3},
        {"page without a version", {{page, "Zemvo downloads"}}, std::nullopt, 3},
        {"nothing reachable", {}, std::nullopt, 3},
    };
    for (const auto& c : cases) {
        Canned canned{c.bodies, {}};
        EXPECT_EQ(latest_version(canned.fetch()), c.found) << c.what;
        EXPECT_EQ(canned.asked.size(), c.asked) << c.what;
    }
}

TEST(UpdateResult, MembersInByteOrderAndNoSourceWhenNothingFound) {
    const std::string url = "https://updates.zemvo.example/brisvel/";
    EXPECT_EQ(to_json_text(update_result(Found{"1.0.17", feed_label}, url)),
              R"({"available":true,"current":"1.0.16","latest":"1.0.17","source":"update feed","url":")" + url +
                  R"("})");
    EXPECT_EQ(to_json_text(update_result(Found{"1.0.16.0", version_file_label}, url)),
              R"({"available":false,"current":"1.0.16","latest":"1.0.16.0","source":"version.json","url":")" +
                  url + R"("})");
    EXPECT_EQ(to_json_text(update_result(std::nullopt, url)),
              R"({"available":false,"current":"1.0.16","latest":null,"url":")" + url + R"("})");
}

}  // namespace
}  // namespace zemvo::update
