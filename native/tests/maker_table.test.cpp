#include "discovery/identity.hpp"
#include "discovery/recognition/brand.hpp"
#include "discovery/recognition/maker_table.hpp"
#include "support/test_data.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zemvo::discovery {
namespace {

TEST(MakerBrand, RegistryNamesAreCutToTheBrandPeopleUse) {
    std::ifstream in(std::string(ZEMVO_TEST_DATA) + "/maker_brands.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line.starts_with('#')) continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        SCOPED_TRACE(line);
        const std::string brand = brand_name(line.substr(0, tab));
        EXPECT_EQ(brand, line.substr(tab + 1));
        EXPECT_LE(brand.size(), brand_limit);
        ++rows;
    }
    EXPECT_GE(rows, 300);
}

TEST(MakerBrand, OddNamesStillGiveShortCleanText) {
    const std::pair<std::string, std::string> cases[] = {
        {"Synology Incorporated", "Synology"},
        {"TP-LINK TECHNOLOGIES CO.,LTD.", "TP-Link"},
        {"Amazon Technologies Inc.", "Amazon"},
        {"Samsung Electronics Co.,Ltd", "Samsung"},
        {"Intel Corporate", "Intel"},
        {"VMware, Inc.", "VMware"},
        {"Brother Industries, LTD.", "Brother"},
        {"Ubiquiti Networks Inc.", "Ubiquiti"},
        {"", ""},
        {"   ", ""},
        {"(formerly nothing)", ""},
        // A name that is only a legal form keeps its one word.
        {"Inc.", "Inc"},
        {"Ltd", "Ltd"},
        {"A\tB\x01" "C Corp", "A B C"},
        {"Überlange Gesellschaft für Netzwerkgeräte mbH", "Überlange Gesellschaft"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF", "Abcdefghijklmnopqrstuvwx"},
        // Cut inside a two-byte character: the whole character goes.
        {"Aaaaaaaaaaaaaaaaaaaaaaaé", "Aaaaaaaaaaaaaaaaaaaaaaa"},
        {"Bad \xff\xfe Bytes Ltd", "Bad \xEF\xBF\xBD\xEF\xBF\xBD Bytes"},
    };
    for (const auto& [organisation, brand] : cases) {
        SCOPED_TRACE(organisation);
        EXPECT_EQ(brand_name(organisation), brand);
    }
}

TEST(MakerTable, LongestRegisteredPrefixWinsAndKindMakersKeepTheirTexts) {
    struct Case {
        const char* mac;
        const char* vendor;
    };
    const Case cases[] = {
        {"00:11:32:00:02:00", "Synology"},
        {"00:1b:a9:00:00:05", "Brother"},
        {"3c:52:82:00:00:01", "Hewlett Packard"},
        {"00:09:df:00:01:50", "Vestel"},
        // 70:b3:d5 is a block split into 36-bit registrations.
        {"70:b3:d5:f2:f0:00", "Teleplatforms"},
        {"70:b3:d5:71:90:01", "2M"},
        // A 28-bit registration.
        {"20:85:93:b0:00:01", "IOG"},
        // The registry says "Raspberry Pi Foundation" / "Espressif Inc."; the
        // page's kind rules read these texts.
        {"b8:27:eb:00:00:01", "Raspberry Pi"},
        {"24:0a:c4:00:00:01", "Espressif"},
        // Private addresses name no maker even inside a registered block.
        {"02:11:32:00:02:00", ""},
        {"00:11:32:00:02", ""},
        {"00:11:32:00:02:0g", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(vendor_for_mac(c.mac), c.vendor);
    }
    EXPECT_GT(maker_table_size(), 40000u);
}

}  // namespace
}  // namespace zemvo::discovery
