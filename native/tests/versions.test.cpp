#include "update/versions.hpp"
#include "program/version.hpp"

#include <gtest/gtest.h>

namespace zemvo::update {
namespace {

struct ParseCase {
    const char* text;
    std::optional<Version> expected;
};

TEST(ParseVersion, ReadsPiecesOrRefusesTheWholeText) {
    const ParseCase cases[] = {
        {"1.0.17", Version{1, 0, 17}},
        {"v1.0.17 ", Version{1, 0, 17}},
        {"vVv2", Version{2}},
        {" 1 . 0 . +17 ", Version{1, 0, 17}},
        {"\t1.0\xC2\xA0", Version{1, 0}},  // non-breaking space is white space too
        {"01.0.17", Version{1, 0, 17}},
        {"4294967295.0", Version{4294967295u, 0}},
        {"1.0.16.0", Version{1, 0, 16, 0}},
        {"4294967296", std::nullopt},  // overflow
        {"1.0.17-beta", std::nullopt},
        {"1..0", std::nullopt},
        {"1.0.", std::nullopt},
        {"1.+.0", std::nullopt},
        {"1.-1", std::nullopt},
        {"1.0 .1 x", std::nullopt},
        {"1 0", std::nullopt},
        {"", std::nullopt},
        {"v", std::nullopt},
        {"x1.0", std::nullopt},
        {"\xEF\xBC\x91.0", std::nullopt},  // a full-width digit is not a decimal digit here
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NormaliseVersion, TrimsThenStripsLeadingVs) {
    EXPECT_EQ(normalise_version(" v1.0.17 "), "1.0.17");
    EXPECT_EQ(normalise_version("Vv1.2"), "1.2");
    EXPECT_EQ(normalise_version(" 1. 2"), "1. 2");  // inner spaces stay
}

struct NewerCase {
    const char* latest;
    bool newer;
};

TEST(IsNewer, ComparesWithTheProgramVersion) {
    ASSERT_EQ(program_version, "1.0.16");
    const NewerCase cases[] = {
        {"1.0.16", false}, {"1.0.16.0", false}, {"1.0.17", true},  {"1.1", true},
        {"1.0.9", false},  {"2", true},         {"1.0.16.1", true}, {"1.0.17-beta", false},
        {"", false},       {"0.99.99", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_newer(c.latest, program_version), c.newer) << c.latest;
    EXPECT_FALSE(is_newer("1.0.17", "not a version"));
}

TEST(CompareVersions, ComparesAsUnsignedNumbers) {
    EXPECT_LT(compare_versions({1, 0, 9}, {1, 0, 10}), 0);
    EXPECT_GT(compare_versions({4294967295u}, {2147483648u}), 0);
    EXPECT_EQ(compare_versions({1, 2}, {1, 2, 0, 0}), 0);
}

}  // namespace
}  // namespace zemvo::update
