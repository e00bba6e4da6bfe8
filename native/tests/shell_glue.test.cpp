// The shell's engine-independent rules: the bridge's message form, whose
// sender may speak, which addresses the web view may show and what each one
// gets, and where the page's storage lives. Every engine's shell leans on
// these, so they are tried here without any engine.
#include "shell/bridge_message.hpp"
#include "shell/data_folder.hpp"
#include "shell/page_address.hpp"
#include "shell/page_response.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemvo::shell {
namespace {

TEST(BridgeMessage, ReadsTheIdAndTheCall) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::uint64_t> id;  // none: nobody to answer
        std::optional<std::string> name;  // none: answered with an error
    };
    const std::vector<Case> cases{
        {"a call", R"({"id":7,"name":"scan_network","args":{}})", 7, "scan_network"},
        {"id after the call", R"({"name":"ping_device","args":{"ip":"192.0.2.1"},"id":0})", 0, "ping_device"},
        {"no args is an empty object", R"({"id":3,"name":"import_json"})", 3, "import_json"},
        {"largest exact id", R"({"id":9007199254740992,"name":"x"})", 9007199254740992u, "x"},
        {"name missing", R"({"id":4,"args":{}})", 4, std::nullopt},
        {"name not a string", R"({"id":5,"name":12})", 5, std::nullopt},
        {"id too large for a page's number", R"({"id":9007199254740993,"name":"x"})", std::nullopt, std::nullopt},
        {"negative id", R"({"id":-1,"name":"x"})", std::nullopt, std::nullopt},
        {"fractional id", R"({"id":1.5,"name":"x"})", std::nullopt, std::nullopt},
        {"id as text", R"({"id":"1","name":"x"})", std::nullopt, std::nullopt},
        {"no id", R"({"name":"x","args":{}})", std::nullopt, std::nullopt},
        {"not JSON", "{id:1", std::nullopt, std::nullopt},
        {"an array", R"([1,"x"])", std::nullopt, std::nullopt},
        {"lone surrogate in an argument", R"({"id":8,"name":"n","args":{"a":"\ud800"}})", 8, "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = read_web_message(c.text);
        ASSERT_EQ(read.has_value(), c.id.has_value());
        if (!read) continue;
        EXPECT_EQ(read->id, *c.id);
        ASSERT_EQ(read->call.has_value(), c.name.has_value());
        if (read->call) {
            EXPECT_EQ(read->call->name, *c.name);
        }
    }
    const auto args = read_web_message(R"({"id":1,"name":"n","args":{"ip":"192.0.2.9","https":true}})");
    ASSERT_TRUE(args && args->call);
    EXPECT_EQ(args->call->args, Json::parse(R"({"ip":"192.0.2.9","https":true})"));
}

TEST(BridgeMessage, AnswersCarryTheIdFirstAndKeepMemberOrder) {
    Json ordered = Json::object();
    ordered["subnet"] = "192.0.2.0/24";
    ordered["hosts"] = Json::array();
    const struct {
        std::uint64_t id;
        Answer answer;
        std::string text;
    } cases[] = {
        {1, Json(nullptr), R"({"id":1,"ok":null})"},
        {42, fail("Command nope not found"), R"({"id":42,"error":"Command nope not found"})"},
        {9007199254740992u, Json(true), R"({"id":9007199254740992,"ok":true})"},
        {3, ordered, R"({"id":3,"ok":{"subnet":"192.0.2.0/24","hosts":[]}})"},
        {4, fail(std::string("a\0b", 3)), R"({"id":4,"error":"a\u0000b"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(web_answer_text(c.id, c.answer), c.text);
}

TEST(PageAddress, OriginsAreSchemeAndAuthorityWithoutUserInformation) {
    const struct {
        const char* uri;
        std::optional<std::string> origin;
    } cases[] = {
        {"https://app.zemvo.example/index.html", "https://app.zemvo.example"},
        {"HTTPS://App.Zemvo.Example/", "https://app.zemvo.example"},
        {"https://app.zemvo.example:8443/x", "https://app.zemvo.example:8443"},
        {"https://app.zemvo.example?x=1", "https://app.zemvo.example"},
        {"zemvo://app/index.html", "zemvo://app"},
        {"https://app.zemvo.example@evil.example/", std::nullopt},
        {"https://user:pw@app.zemvo.example/", std::nullopt},
        {"https:///index.html", std::nullopt},
        {"about:blank", std::nullopt},
        {"file:///C:/Users/me/map.json", std::nullopt},
        {"://app.zemvo.example/", std::nullopt},
        {"ht tp://app.zemvo.example/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

TEST(PageAddress, OnlyThePagesOwnOriginSpeaksAndIsShown) {
    const struct {
        const char* uri;
        std::string_view base;
        bool origin;  // may call the bridge
        bool shown;   // may be navigated to
    } cases[] = {
        {"https://app.zemvo.example/index.html", kHttpsPageBase, true, true},
        {"https://app.zemvo.example/", kHttpsPageBase, true, true},
        {"https://app.zemvo.example.evil.example/", kHttpsPageBase, false, false},
        {"https://app.zemvo.example:444/", kHttpsPageBase, false, false},
        {"http://app.zemvo.example/", kHttpsPageBase, false, false},
        {"https://evil.example/#https://app.zemvo.example/", kHttpsPageBase, false, false},
        {"https://app.zemvo.example@evil.example/", kHttpsPageBase, false, false},
        {"file:///C:/Users/me/Desktop/map.json", kHttpsPageBase, false, false},
        {"about:blank", kHttpsPageBase, false, true},
        {"about:srcdoc", kHttpsPageBase, false, false},
        {"data:text/html,hi", kHttpsPageBase, false, false},
        {"zemvo://app/index.html", kSchemePageBase, true, true},
        {"zemvo://other/index.html", kSchemePageBase, false, false},
        {"file:///home/me/map.json", kSchemePageBase, false, false},
        {"https://app.zemvo.example/", kSchemePageBase, false, false},
        {"about:blank", kSchemePageBase, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_page_origin(c.uri, c.base), c.origin) << c.uri << " under " << c.base;
        EXPECT_EQ(is_own_address(c.uri, c.base), c.shown) << c.uri << " under " << c.base;
    }
}

TEST(PageAddress, OnlyThePageItselfIsServed) {
    const struct {
        const char* uri;
        Resource resource;
    } cases[] = {
        {"https://app.zemvo.example/index.html", Resource::page},
        {"https://app.zemvo.example/", Resource::page},
        {"https://app.zemvo.example", Resource::page},
        {"https://app.zemvo.example/index.html?reload=1", Resource::page},
        {"https://app.zemvo.example/index.html#map", Resource::page},
        {"https://app.zemvo.example/favicon.ico", Resource::not_found},
        {"https://app.zemvo.example/index.html/x", Resource::not_found},
        {"https://app.zemvo.example/INDEX.HTML", Resource::not_found},
        {"https://app.zemvo.example/../index.html", Resource::not_found},
        {"https://evil.example/index.html", Resource::not_found},
        {"https://app.zemvo.example@evil.example/index.html", Resource::not_found},
    };
    for (const auto& c : cases) EXPECT_EQ(resource_for(c.uri, kHttpsPageBase), c.resource) << c.uri;
    EXPECT_EQ(resource_for_path("/index.html"), Resource::page);
    EXPECT_EQ(resource_for_path("/style.css"), Resource::not_found);
    EXPECT_EQ(resource_for_path(""), Resource::not_found);
}

TEST(PageResponse, ThePageAsUncachedHtmlAndEverythingElseAnEmpty404) {
    const auto page = page_response(Resource::page, 256596);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.reason, "OK");
    EXPECT_TRUE(page.with_page);
    EXPECT_EQ(page.headers,
              "Content-Type: text/html; charset=utf-8\nContent-Length: 256596\nCache-Control: no-store\n"
              "X-Content-Type-Options: nosniff");
    const auto missing = page_response(Resource::not_found, 256596);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.reason, "Not Found");
    EXPECT_FALSE(missing.with_page);
    EXPECT_EQ(missing.headers, "Content-Type: text/plain; charset=utf-8\nContent-Length: 0\nCache-Control: no-store");
}

TEST(DataFolder, NamedByTheApplicationUnderAnAbsoluteBase) {
    const struct {
        const char* base;
        char separator;
        std::optional<std::string> folder;
    } cases[] = {
        {"/home/me/.local/share", '/', "/home/me/.local/share/com.velkarn.zemvo"},
        {"/home/me/.local/share/", '/', "/home/me/.local/share/com.velkarn.zemvo"},
        {"/", '/', "/com.velkarn.zemvo"},
        {"relative/share", '/', std::nullopt},
        {"", '/', std::nullopt},
        {"C:\\Users\\me\\AppData\\Local", '\\', "C:\\Users\\me\\AppData\\Local\\com.velkarn.zemvo"},
        {"C:\\Users\\me\\AppData\\Local\\", '\\', "C:\\Users\\me\\AppData\\Local\\com.velkarn.zemvo"},
        {"D:\\", '\\', "D:\\com.velkarn.zemvo"},
        {"\\\\server\\profiles\\me", '\\', "\\\\server\\profiles\\me\\com.velkarn.zemvo"},
        {"Local", '\\', std::nullopt},
        {"C:", '\\', std::nullopt},
        {"", '\\', std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app_data_folder(c.base, c.separator), c.folder) << c.base;
    EXPECT_EQ(webview2_data_folder("C:\\Users\\Zoë\\AppData\\Local"),
              "C:\\Users\\Zoë\\AppData\\Local\\com.velkarn.zemvo\\WebView2");
    EXPECT_EQ(webview2_data_folder(""), std::nullopt);
}

}  // namespace
}  // namespace zemvo::shell
