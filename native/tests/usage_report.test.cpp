#include "usage/usage_report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::usage {
namespace {

struct IdCase {
    std::string id;
    std::optional<std::string> clean;
};

TEST(CleanInstallId, TrimsLowerCasesAndRefusesTheRest) {
    const IdCase cases[] = {
        {"0f8c2a1e-5b7d-4c3a-9e2f-1a2b3c4d5e6f", "0f8c2a1e-5b7d-4c3a-9e2f-1a2b3c4d5e6f"},
        {"  ABCDEF12\t", "abcdef12"},
        {"abcdefg", std::nullopt},                        // 7 bytes
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::nullopt},
        {"abcd_efgh", std::nullopt},
        {"abcd efgh", std::nullopt},
        {"abcdefg\xC3\xA9", std::nullopt},
        {"abcdefg\xE2\x84\xAA", "abcdefgk"},              // the Kelvin sign lower-cases to "k"
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_install_id(c.id), c.clean) << c.id;
}

struct Clean {
    std::string in;
    std::string out;
};

TEST(CleanMembers, KeepOnlyTheirCharactersUpToTheirLimits) {
    const Clean locales[] = {{"en-GB", "en-GB"}, {"es-419", "es-"}, {"de_DE", "de_DE"},
                             {"abcdefghijklmnop", "abcdefghijkl"}, {"1a2b3c-d_e f", "abc-d_ef"},
                             {"fr\xC3\xA9-CA", "fr-CA"}, {"", ""}};
    for (const auto& c : locales) EXPECT_EQ(clean_locale(c.in), c.out) << c.in;

    const Clean states[] = {{"Start", "start"}, {"alive", "alive"}, {"heartbeats", "heartbea"},
                            {"12345", ""}, {"a-l_i v3e", "alive"}, {"ST\xC3\x84RT", "strt"}};
    for (const auto& c : states) EXPECT_EQ(clean_state(c.in), c.out) << c.in;

    const Clean versions[] = {{"1.0.16", "1.0.16"}, {"1.0.16+build-7", "1.0.16+build-7"},
                              {"1.0.16 (beta)", "1.0.16beta"}, {std::string(30, '9'), std::string(24, '9')}};
    for (const auto& c : versions) EXPECT_EQ(clean_version(c.in), c.out) << c.in;

    const Clean systems[] = {{"Windows", "windows"}, {"linux", "linux"}, {"Mac OS X 10", "macosx10"},
                             {"abcdefghijklmnopqrs", "abcdefghijklmnop"}};
    for (const auto& c : systems) EXPECT_EQ(clean_os(c.in), c.out) << c.in;
}

TEST(UsageReport, IsCompactWithMembersInByteOrder) {
    EXPECT_EQ(usage_report(" 0F8C2A1E-AAAA ", "de_DE", "Start", "1.0.16"),
              R"({"app":"zemvo","install_id":"0f8c2a1e-aaaa","locale":"de_DE","os":")" + std::string(os_name()) +
                  R"(","state":"start","version":"1.0.16"})");
    EXPECT_EQ(usage_report("short", "en", "alive", "1.0.16"), std::nullopt);
#if defined(__linux__)
    EXPECT_EQ(os_name(), "linux");
#endif
}

}  // namespace
}  // namespace zemvo::usage
