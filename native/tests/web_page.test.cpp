// What a device's own web page says it is, and how its HTTP answer is read:
// tables of the titles, headers and answers real devices send.
#include "discovery/recognition/http_answer.hpp"
#include "discovery/recognition/web_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::discovery {
namespace {

TEST(WebPage, TitlesAreReadWithTheirReferencesAndCleaned) {
    const struct {
        const char* html;
        const char* title;
    } cases[] = {
        {"<html><head><title>HP LaserJet Pro M404dn</title></head>", "HP LaserJet Pro M404dn"},
        {"<HTML><HEAD><TITLE lang=\"en\">\r\n  AXIS M3045-V\r\n Network Camera </TITLE>", "AXIS M3045-V Network Camera"},
        {"<title>Fritz&#33;Box 7590 &amp; more&nbsp;&#x2122;</title>", "Fritz!Box 7590 & more \u2122"},
        {"<title>bad &#xD800; and &#0; stay</title>", "bad &#xD800; and &#0; stay"},
        {"<titlebar>no</titlebar><title>yes</title>", "yes"},
        {"<title>\x1b[2Jescape\x07</title>", "[2Jescape"},
        {"<title>never closed", "never closed"},
        {"no title here", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(html_title(c.html), c.title);
    }
}

TEST(WebPage, KindAndModelOfRoutersAccessPointsPrintersAndCameras) {
    const struct {
        WebPage page;
        const char* kind;
        const char* model;
    } cases[] = {
        // Printers: by title, by the server a maker's printers all send.
        {{"HP LaserJet Pro M404dn", "HP HTTP Server; HP LaserJet Pro M404dn - W1A53A; Serial Number: PHB1234567", ""},
         "printer", "HP LaserJet Pro M404dn"},
        {{"Brother MFC-L2710DW series", "debut/1.20", ""}, "printer", "Brother MFC-L2710DW series"},
        {{"", "debut/1.30", ""}, "printer", ""},
        {{"EPSON ET-2750 Series", "EPSON_Linux UPnP/1.0 Epson UPnP SDK/1.0", ""}, "printer", "EPSON ET-2750 Series"},
        {{"Web Image Monitor", "Web-Server/3.0", ""}, "printer", ""},
        {{"Canon PIXMA TS5150 Remote UI", "", ""}, "printer", "Canon PIXMA TS5150 Remote UI"},
        // Cameras.
        {{"AXIS M3045-V Network Camera", "", ""}, "camera", "AXIS M3045-V Network Camera"},
        {{"", "App-webs/", ""}, "camera", ""},
        {{"NETSurveillance WEB", "uc-httpd 1.0.0", ""}, "camera", ""},
        {{"Reolink", "", ""}, "camera", ""},
        // Access points.
        {{"Omada EAP225 | Login", "", ""}, "ap", "Omada EAP225"},
        {{"", "", "Cisco Aironet AIR-AP1852I"}, "ap", "Cisco Aironet AIR-AP1852I"},
        {{"UniFi AP - Setup", "", ""}, "ap", ""},
        // Routers.
        {{"", "", "TP-LINK Wireless N Router WR841N"}, "router", "TP-LINK Wireless N Router WR841N"},
        {{"FRITZ!Box", "", ""}, "router", ""},
        {{"OpenWrt - LuCI", "", ""}, "router", ""},
        {{"RT-AC68U - ASUS Router Login", "", ""}, "router", "RT-AC68U"},
        {{"RouterOS router configuration page", "", ""}, "router", ""},
        // Pages that say nothing of a device.
        {{"Login", "lighttpd/1.4.59", ""}, "", ""},
        {{"Apache2 Ubuntu Default Page: It works", "Apache/2.4.52 (Ubuntu)", ""}, "", ""},
        {{"Welcome to nginx!", "nginx", ""}, "", ""},
        {{"", "mini_httpd/1.19 19dec2003", ""}, "", ""},
        {{"Heap status", "", ""}, "", ""},
        {{"Plex Media Server", "", ""}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.title + " | " + c.page.server + " | " + c.page.realm);
        const WebFacts facts = facts_from_web_page(c.page);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.model, c.model);
    }
}

TEST(HttpAnswer, EndsAtItsLengthOrItsLastChunkAndNeverPastItsLimits) {
    using enum HttpState;
    const std::string head = "HTTP/1.1 200 OK\r\nServer: debut/1.20\r\n";
    const struct {
        const char* what;
        std::string bytes;
        bool closed;
        bool keep_head;
        HttpState state;
        std::string body;
        bool cut = false;
    } cases[] = {
        {"whole by its length, connection still open", head + "Content-Length: 5\r\n\r\nhello", false, false, done,
         "hello"},
        {"more bytes than its length", head + "Content-Length: 2\r\n\r\nhello", false, false, done, "he"},
        {"still coming", head + "Content-Length: 5\r\n\r\nhel", false, false, more, ""},
        {"cut short by the close", head + "Content-Length: 5\r\n\r\nhel", true, false, bad, ""},
        {"no length: ends at the close", head + "\r\nhello", true, false, done, "hello"},
        {"no length, still open", head + "\r\nhello", false, false, more, ""},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\n\r\n", false, false,
         done, "hello!"},
        {"chunked, still coming", head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", false, false, more, ""},
        {"chunk size not hex", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n", false, false, bad, ""},
        {"length over the limit", head + "Content-Length: 99\r\n\r\n", false, false, bad, ""},
        {"length over the limit, head kept", head + "Content-Length: 99\r\n\r\n" + std::string(20, 'a'), false, true,
         done, std::string(16, 'a'), true},
        // Chunk sizes are hexadecimal: 14 is twenty bytes, a is ten.
        {"one chunk over the limit, head kept: cut at the limit, as by its length",
         head + "Transfer-Encoding: chunked\r\n\r\n14\r\n" + std::string(20, 'a') + "\r\n0\r\n\r\n", false, true, done,
         std::string(16, 'a'), true},
        {"one chunk over the limit, the limit's bytes not all in yet",
         head + "Transfer-Encoding: chunked\r\n\r\n14\r\n" + std::string(10, 'a'), false, true, more, ""},
        {"one chunk over the limit, closed before the limit",
         head + "Transfer-Encoding: chunked\r\n\r\n14\r\n" + std::string(10, 'a'), true, true, bad, ""},
        {"two chunks that pass the limit together: cut inside the second",
         head + "Transfer-Encoding: chunked\r\n\r\na\r\n" + std::string(10, 'a') + "\r\na\r\n" + std::string(10, 'b'),
         false, true, done, std::string(10, 'a') + std::string(6, 'b'), true},
        {"one chunk over the limit where the whole body is wanted",
         head + "Transfer-Encoding: chunked\r\n\r\n14\r\n" + std::string(20, 'a') + "\r\n0\r\n\r\n", false, false, bad,
         ""},
        {"two lengths that disagree", head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello", false, false, bad,
         ""},
        {"a length that is no number", head + "Content-Length: -5\r\n\r\nhello", false, false, bad, ""},
        {"no status", "hello\r\n\r\n", false, false, bad, ""},
        {"head never ends", "HTTP/1.1 200 OK\r\n" + std::string(9000, 'x'), false, false, bad, ""},
        {"head cut by the close", "HTTP/1.1 200 OK\r\n", true, false, bad, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read_http_answer(c.bytes, c.closed, 16, c.keep_head);
        EXPECT_EQ(r.state, c.state);
        ASSERT_EQ(r.answer.has_value(), c.state == done);
        if (r.answer) {
            EXPECT_EQ(r.answer->body, c.body);
            EXPECT_EQ(r.answer->cut, c.cut);
            EXPECT_EQ(r.answer->status, 200);
            EXPECT_EQ(r.answer->server, "debut/1.20");
        }
    }
    const auto login = read_http_answer(
        "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"TP-LINK Wireless N Router WR841N\"\r\n\r\n", true,
        16);
    ASSERT_TRUE(login.answer);
    EXPECT_EQ(login.answer->status, 401);
    EXPECT_EQ(login.answer->realm, "TP-LINK Wireless N Router WR841N");
}

}  // namespace
}  // namespace zemvo::discovery
