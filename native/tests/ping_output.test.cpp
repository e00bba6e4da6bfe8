#include "discovery/ping_output.hpp"
#include "discovery/probes.hpp"

#include "support/test_data.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::test_data;

TEST(ParsePingOutput, CountsReplyLinesAndReadsTheirTimes) {
    struct Case {
        const char* file;
        std::size_t received;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"windows/ping-n1-reply.txt", 1, {1}},  // time<1ms
        {"windows/ping-n1-timeout.txt", 0, {}},
        {"windows/ping-n1-unreachable.txt", 0, {}},
        {"windows/ping-n1-ttl-expired.txt", 0, {}},
        {"windows/ping-n4-two-replies.txt", 2, {12, 3}},
        {"windows/ping-n4-german-cp850.txt", 4, {}},  // "Zeit=": replies without times
        {"linux/ping-c1-reply.txt", 1, {0.073}},
        {"linux/ping-c1-no-reply.txt", 0, {}},
        {"linux/ping-c1-late-reply.txt", 0, {}},
        {"linux/ping-c1-unreachable.txt", 0, {}},
        {"linux/ping-c4-reply.txt", 4, {0.068, 0.072, 0.072, 0.079}},
        {"linux/ping-c4-slow.txt", 4, {706, 701, 701, 701}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PingOutput out = parse_ping_output(test_data(c.file));
        EXPECT_EQ(out.received, c.received);
        EXPECT_EQ(out.times, c.times);
    }
}

TEST(ParsePingOutput, ReadsTheNumberRightAfterTheFirstTime) {
    struct Case {
        const char* line;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"Reply from 10.0.0.1: bytes=32 time=12ms TTL=64", {12}},
        {"Reply from 10.0.0.1: bytes=32 TIME<1MS ttl=64", {1}},
        {"64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time= < 5.5 ms", {5.5}},
        {"reply ttl=64 time=.5ms", {0.5}},
        {"reply ttl=64 time=7.ms", {7}},
        {"reply ttl=64 time=1.2.3ms", {}},
        {"reply ttl=64 time=.ms", {}},
        {"reply ttl=64 time=ms", {}},
        {"reply ttl=64 timeout then time=9ms", {}},  // only the first "time" is read
        {"reply ttl=64", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const PingOutput out = parse_ping_output(c.line);
        EXPECT_EQ(out.received, 1u);
        EXPECT_EQ(out.times, c.times);
    }
}

TEST(PingReport, MembersInNameOrderWithNullTimesWhenNoneWasRead) {
    struct Case {
        PingOutput ping;
        const char* json;
    };
    const Case cases[] = {
        {{4, {1, 1, 1, 1}}, R"({"avg":1.0,"max":1.0,"min":1.0,"ok":true,"received":4,"sent":4})"},
        {{2, {12, 3}}, R"({"avg":7.5,"max":12.0,"min":3.0,"ok":true,"received":2,"sent":4})"},
        {{4, {}}, R"({"avg":null,"max":null,"min":null,"ok":true,"received":4,"sent":4})"},
        {{0, {}}, R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_json_text(ping_report(c.ping)), c.json);
    }
}

}  // namespace
}  // namespace zemvo::discovery
