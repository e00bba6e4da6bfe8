// The notify command as the page reaches it, and the texts it hands on.
#include "actions/notice.hpp"
#include "actions/notice_commands.hpp"
#include "bridge/dispatcher.hpp"
#include "support/dispatch_once.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

namespace zemvo {
namespace {

using test_support::dispatch_once;

TEST(Notice, LinesKeepToTheirLengthAndLoseWhatWouldMisleadAReader) {
    struct Case {
        const char* what;
        std::string in;
        std::size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "kitchen-cam (Espressif) at 192.168.1.44", 120, "kitchen-cam (Espressif) at 192.168.1.44"},
        {"line breaks and tabs become spaces", "a\nb\r\nc\td", 120, "a b  c d"},
        {"controls dropped", std::string("a\x01\x1b[31mb\x7f", 10), 120, "a[31mb"},
        {"direction overrides dropped", "evil\u202Egnp.exe", 120, "evilgnp.exe"},
        {"invalid bytes replaced", "caf\xe9", 120, "caf\uFFFD"},
        {"cut with an ellipsis within the limit", "abcdefghij", 8, "abcde\u2026"},
        {"never cut inside a character", "\u00e9\u00e9\u00e9\u00e9\u00e9", 8, "\u00e9\u00e9\u2026"},
        {"exactly the limit stays whole", "abcdefgh", 8, "abcdefgh"},
        {"empty", "", 8, ""},
    };
    for (const auto& c : cases) {
        const std::string got = actions::notice_line(c.in, c.max);
        EXPECT_EQ(got, c.out) << c.what;
        EXPECT_LE(got.size(), c.max) << c.what;
    }
}

TEST(Notice, CommandReadsTitleThenBodyAndAnswersTrue) {
    std::vector<std::pair<std::string, std::string>> shown;
    std::string refuse;
    CommandTable table;
    register_notice_commands(table, [&](const std::string& t, const std::string& b) -> std::expected<void, std::string> {
        if (!refuse.empty()) return std::unexpected(refuse);
        shown.emplace_back(t, b);
        return {};
    });
    const Command* cmd = table.find("notify");
    ASSERT_NE(cmd, nullptr);
    EXPECT_FALSE(cmd->is_task());

    struct Case {
        const char* what;
        Json args;
        Answer want;
    };
    const Case cases[] = {
        {"both", {{"title", "New device on your network"}, {"body", "cam at 192.168.1.44"}, {"extra", 1}}, Json(true)},
        {"no title", {{"body", "x"}},
         fail("invalid args `title` for command `notify`: command notify missing required key title")},
        {"no body", {{"title", "x"}},
         fail("invalid args `body` for command `notify`: command notify missing required key body")},
        {"neither: the first key read is named", Json::object(),
         fail("invalid args `title` for command `notify`: command notify missing required key title")},
        {"body not a string", {{"title", "x"}, {"body", 5}},
         fail("invalid args `body` for command `notify`: invalid type: integer `5`, expected a string")},
    };
    for (const auto& c : cases) EXPECT_EQ(dispatch_once(table, "notify", c.args), c.want) << c.what;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("New device on your network"), std::string("cam at 192.168.1.44")));

    // What reaches the desktop is the cleaned line.
    dispatch_once(table, "notify", {{"title", "a\nb"}, {"body", std::string(2000, 'x')}});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first, "a b");
    EXPECT_EQ(shown[1].second.size(), actions::kNoticeBodyMax);

    refuse = "Couldn't show a desktop notification: The name is not activatable";
    EXPECT_EQ(dispatch_once(table, "notify", {{"title", "t"}, {"body", "b"}}), fail(refuse));
}

}  // namespace
}  // namespace zemvo
