#include "bridge/call_text.hpp"

#include "discovery/commands.hpp"
#include "support/call_command.hpp"

#include <gtest/gtest.h>

namespace zemvo {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(CallText, LoneSurrogateHalvesBecomeTheReplacementCharacter) {
    struct Case {
        const char* what;
        std::string json;
        std::string value;  // the string the text holds once read
    };
    const std::vector<Case> cases{
        {"lone high half", R"("\ud800")", fffd},
        {"lone low half", R"("a\uDC00b")", "a" + fffd + "b"},
        {"high half at the end of the text", R"("x\uD83D")", "x" + fffd},
        {"high half before another high half and its pair", R"("\ud800\ud83d\ude00")", fffd + "\xF0\x9F\x98\x80"},
        {"high half before a plain escape", R"("\ud800\u0041")", fffd + "A"},
        {"whole pair kept", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"escaped backslash before u is no escape", R"("\\ud800")", "\\ud800"},
        {"escaped quote does not end the string", R"("\"\ud800")", "\"" + fffd},
        {"ill-formed UTF-8", "\"a\x80z\"", "a" + fffd + "z"},
        {"plain text untouched", R"("ping \u00e9 ok")", "ping \xC3\xA9 ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json read = Json::parse(with_whole_characters(c.json), nullptr, false);
        ASSERT_TRUE(read.is_string()) << with_whole_characters(c.json);
        EXPECT_EQ(read.get<std::string>(), c.value);
    }
    // Outside strings nothing changes, so broken JSON stays broken.
    EXPECT_EQ(with_whole_characters(R"({"a": [1, 2.5e3, true, null]})"), R"({"a": [1, 2.5e3, true, null]})");
    EXPECT_TRUE(Json::parse(with_whole_characters(R"({"a": \ud800})"), nullptr, false).is_discarded());
}

TEST(CallText, ACallIsReadWithItsArgumentsOrRefused) {
    const auto call = read_call_text(R"({"name":"ping_device","args":{"ip":"1.2.3.4","x":"\udfff"}})");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->name, "ping_device");
    EXPECT_EQ(call->args, Json::parse(R"({"ip":"1.2.3.4","x":"\ufffd"})"));

    const auto no_args = read_call_text(R"({"name":"import_json"})");
    ASSERT_TRUE(no_args.has_value());
    EXPECT_EQ(no_args->args, Json::object());

    const auto with_nul = read_call_text(R"({"name":"open\u0000x","args":{}})");
    ASSERT_TRUE(with_nul.has_value());
    EXPECT_EQ(with_nul->name, std::string("open\0x", 6));

    for (const char* bad : {"", "[]", "{}", R"({"name": 5})", R"({"args": {}})", "{\"name\":\"x\"", "\"name\""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read_call_text(bad).has_value());
    }
}

TEST(CallText, ALoneSurrogateInAnyArgumentStillReachesTheCommand) {
    // ping_device reads its ip and answers its own refusal, instead of the
    // whole call being refused as malformed.
    CommandTable table;
    register_discovery_commands(table);
    for (const char* text : {R"({"name":"ping_device","args":{"ip":"\ud800"}})",
                             R"({"name":"ping_device","args":{"ip":"10.0.0.\udc01","other":"\ud800"}})"}) {
        SCOPED_TRACE(text);
        const auto call = read_call_text(text);
        ASSERT_TRUE(call.has_value());
        EXPECT_EQ(vendor_test::call_command(table, call->name, call->args),
                  Answer(Json{{"error", "That is not a valid IPv4 address."}, {"ok", false}}));
    }
}

TEST(CallText, AnswersTravelWholeAsJsonText) {
    struct Case {
        Answer answer;
        Json text;
    };
    const std::string nul_name("Command open\0x not found", 24);
    const std::vector<Case> cases{
        {Json(nullptr), Json{{"ok", nullptr}}},
        {Json("/home/u/Documents/home-network.json"), Json{{"ok", "/home/u/Documents/home-network.json"}}},
        {Json{{"b", 1}, {"a", 2}}, Json{{"ok", Json{{"b", 1}, {"a", 2}}}}},
        {fail(nul_name), Json{{"error", nul_name}}},
        {fail("Couldn't read /x: stream did not contain valid UTF-8"),
         Json{{"error", "Couldn't read /x: stream did not contain valid UTF-8"}}},
    };
    for (const auto& c : cases) {
        const std::string text = answer_text(c.answer);
        // No raw NUL: the text crosses into the page as a C string.
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(Json::parse(text), c.text);
    }
    // Member order of a value is kept.
    EXPECT_EQ(answer_text(Json{{"b", 1}, {"a", 2}}), R"({"ok":{"b":1,"a":2}})");
}

}  // namespace
}  // namespace zemvo
