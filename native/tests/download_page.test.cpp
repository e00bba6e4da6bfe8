#include "update/download_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::update {
namespace {

struct Case {
    std::string page;
    std::optional<std::string> found;
};

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ScanDownloadPage, FindsTheHighestVersionNamedAfterTheWord) {
    const Case cases[] = {
        {"Zemvo 1.0.17", "1.0.17"},
        {"Zemvo v1.0.17.", "1.0.17"},
        {"ZEMVO-1.0.17", "1.0.17"},
        {"Zemvo 01.0.17", "1.0.17"},
        {"<a href=\"/dl\">Zemvo</a> 1.0.17", std::nullopt},  // "<" in the prefix
        {"Zemvo version 1.0.17", std::nullopt},              // two white-space characters
        {"Zemvo: 1.0.17", "1.0.17"},
        {"Zemvo 1.0", std::nullopt},
        {"Zemvo 1.0.17.2", std::nullopt},
        {"Zemvo 2024.1.1", std::nullopt},
        {"Zemvo 99.999.999", "99.999.999"},
        {"Zemvo 1.1000.0", std::nullopt},
        {"Zemvo 1.0.17 and Zemvo 1.2.0", "1.2.0"},
        {"Zemvo 1.2.0 and Zemvo 1.0.17", "1.2.0"},
        {"Zemvo 1.0.17, Zemvo 1.0.17.0 and Zemvo 01.0.17", "1.0.17"},
        {"zemvozemvo 1.0.17", "1.0.17"},
        // Only the first digit after each occurrence counts.
        {"Zemvo 2 is out: 1.0.17", std::nullopt},
        {"No product named here 1.0.17", std::nullopt},
        {"", std::nullopt},
        // The prefix may be 24 bytes at most.
        {"Zemvo" + times(24, "x") + "1.0.17", "1.0.17"},
        {"Zemvo" + times(25, "x") + "1.0.17", std::nullopt},
        // The window is 40 characters: a longer run is cut where it ends.
        {"Zemvo" + times(24, "x") + "1.0.000000000000017", "1.0.0"},
        // Bytes are counted after lower-casing: nine Kelvin signs (27 bytes)
        // lower to nine one-byte "k"s; twelve U+0130 (24 bytes) lower to 36.
        {"Zemvo" + times(9, "\xE2\x84\xAA") + "1.0.17", "1.0.17"},
        {"Zemvo" + times(12, "\xC4\xB0") + "1.0.17", std::nullopt},
        {"\xC3\x89" "dition ZEMVO 3.4.5 \xE2\x80\x94 notes", "3.4.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_download_page(c.page), c.found) << '"' << c.page << '"';
}

TEST(ScanDownloadPage, KeepsOnlyTheBestOnALongPage) {
    std::string page;
    for (int i = 0; i < 20000; ++i) page += "<li>Zemvo 1.0." + std::to_string(i % 900) + "</li>\n";
    EXPECT_EQ(scan_download_page(page), "1.0.899");
}

}  // namespace
}  // namespace zemvo::update
