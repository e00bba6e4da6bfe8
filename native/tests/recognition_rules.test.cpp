// The rules that turn what little a device says (its maker, its names) into a
// kind and the name it is shown by. Each table holds strings as real devices
// and the IEEE registry give them.
#include "discovery/recognition/brand.hpp"
#include "discovery/recognition/display_name.hpp"
#include "discovery/recognition/host_name_kinds.hpp"
#include "discovery/recognition/kind_rules.hpp"
#include "discovery/recognition/maker_kinds.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zemvo::discovery {
namespace {

TEST(MakerKinds, OneKindMakersByTheirRegistryNamesAndManyKindMakersGiveNothing) {
    struct Case {
        const char* organisation;  // as the registry writes it
        const char* kind;
    };
    const Case cases[] = {
        {"QNAP Systems, Inc.", "nas"},
        {"Synology Incorporated", "nas"},
        {"Hangzhou Hikvision Digital Technology Co.,Ltd.", "camera"},
        {"Zhejiang Dahua Technology Co., Ltd.", "camera"},
        {"Axis Communications AB", "camera"},
        {"AXIS COMMUNICATIONS AB", "camera"},
        {"Reolink Innovation Limited", "camera"},
        {"Amcrest Technologies", "camera"},
        {"Wyze Labs Inc", "camera"},
        {"Ring LLC", "camera"},
        {"Vivotek, Inc.", "camera"},
        {"Zhejiang Uniview Technologies Co.,Ltd.", "camera"},
        {"Nintendo Co., Ltd.", "console"},
        {"Nintendo Co.,Ltd", "console"},
        {"Sony Interactive Entertainment Inc.", "console"},
        {"Sonos, Inc.", "speaker"},
        {"Bose Corporation", "speaker"},
        {"Nest Labs Inc.", "heating"},
        {"ecobee inc", "heating"},
        {"tado GmbH", "heating"},
        {"Viessmann Elektronik GmbH", "heating"},
        {"Vaillant GmbH", "heating"},
        // Makers of phones, TVs, speakers and routers alike.
        {"Samsung Electronics Co.,Ltd", ""},
        {"Amazon Technologies Inc.", ""},
        {"Apple, Inc.", ""},
        {"Google, Inc.", ""},
        {"Ubiquiti Networks Inc.", ""},
        {"Sony Corporation", ""},
        {"Microsoft Corporation", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.organisation);
        const std::string brand = brand_name(c.organisation);
        EXPECT_EQ(kind_of_maker(brand), c.kind) << "brand " << brand;
        EXPECT_EQ(kind_from_evidence({.vendor = brand}), c.kind);
    }
    EXPECT_EQ(brand_name("QNAP Systems, Inc."), "QNAP");
    EXPECT_EQ(kind_of_maker("Qnap"), "nas");
}

TEST(HostNameKinds, WordsOfRealHostNames) {
    struct Case {
        const char* name;
        const char* kind;
    };
    const Case cases[] = {
        {"echo-dot", "speaker"},
        {"Echo-Show-8", "speaker"},
        {"Kitchen-Alexa", "speaker"},
        {"Living-Room-HomePod", "speaker"},
        {"SonosZP", "speaker"},
        {"Chromecast-Ultra", "tv"},
        {"Roku-3", "tv"},
        {"amazon-firetv", "tv"},
        {"Fire-TV-Stick", "tv"},
        {"AppleTV", "tv"},
        {"Apple-TV-4K", "tv"},
        {"Johns-iPhone", "phone"},
        {"iPhone", "phone"},
        {"Galaxy-S21", "phone"},
        {"Pixel-7", "phone"},
        {"Kids-iPad", "tablet"},
        {"Galaxy-Tab-S7", "tablet"},
        {"MacBook-Pro", "laptop"},
        {"Janes-MacBook-Air", "laptop"},
        {"LAPTOP-9K2L4M1Q", "laptop"},
        {"DESKTOP-4F2K9QL", "pc"},
        {"PC-LIVINGROOM", "pc"},
        {"Front-Cam", "camera"},
        {"cam1", "camera"},
        {"Ring-Doorbell", "camera"},
        {"garage-camera", "camera"},
        {"HP-Printer", "printer"},
        {"BRW3C2AF41B9C0E", "printer"},
        {"EPSON1A2B3C", "printer"},
        {"nas", "nas"},
        {"DiskStation", "nas"},
        {"XboxOne", "console"},
        {"PlayStation-5", "console"},
        {"Nintendo-Switch", "console"},
        // Words that only contain a pattern say nothing.
        {"scamander", ""},
        {"table-lamp", ""},
        {"canasta", ""},
        {"pixelbook-go", ""},
        {"mypc-1", ""},
        {"office-pc-2", ""},
        {"echoes", ""},
        {"raspberrypi", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kind_from_host_name(c.name), c.kind);
    }
}

TEST(KindRules, AnnouncementsThenMakerThenNames) {
    // A printer named after a camera is still a printer; a QNAP named "office-pc"
    // is a NAS; a name only counts when nothing else is known.
    EXPECT_EQ(kind_from_evidence({.service_types = {"_ipp._tcp"}, .names = {"front-cam"}}), "printer");
    EXPECT_EQ(kind_from_evidence({.vendor = "QNAP", .names = {"PC-OFFICE"}}), "nas");
    EXPECT_EQ(kind_from_evidence({.vendor = "Samsung", .names = {"Galaxy-S21"}}), "phone");
    EXPECT_EQ(kind_from_evidence({.vendor = "Amazon", .names = {"", "echo-dot"}}), "speaker");
    EXPECT_EQ(kind_from_evidence({.vendor = "Amazon", .names = {"amazon-3e8b7a2f1"}}), "");
}

TEST(DisplayName, GeneratedNamesGiveWayToTheAnnouncedInstance) {
    struct Case {
        const char* host;
        const char* instance;
        const char* shown;
    };
    const Case cases[] = {
        {"BRW3C2AF41B9C0E", "Brother HL-L2350DW series", "Brother HL-L2350DW series"},
        {"BRN001BA9F3C2D1", "Brother MFC-L2710DW", "Brother MFC-L2710DW"},
        {"EPSON1A2B3C", "EPSON ET-2850 Series", "EPSON ET-2850 Series"},
        {"HP3C2AF4", "HP OfficeJet Pro 9010", "HP OfficeJet Pro 9010"},
        {"android-5c3b7e9a1f2d4c6b", "Pixel 7", "Pixel 7"},
        {"ESP_3A2B1C", "Living room plug", "Living room plug"},
        {"esp-a1b2c3", "Hall sensor", "Hall sensor"},
        {"3c2af41b9c0e", "Garage door", "Garage door"},
        {"3C-2A-F4-1B-9C-0E", "Garage door", "Garage door"},
        {"", "Office Printer v2.0", "Office Printer v2.0"},
        // Names people chose, or generated with nothing better said, stay.
        {"BRW3C2AF41B9C0E", "", "BRW3C2AF41B9C0E"},
        {"office-printer", "Brother HL-L2350DW series", "office-printer"},
        {"hplaptop", "Something", "hplaptop"},
        {"android-phone", "Pixel 7", "android-phone"},
        {"Brewery", "Printer", "Brewery"},
        {"DESKTOP-4F2K9QL", "Johns PC", "DESKTOP-4F2K9QL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(display_name(c.host, c.instance), c.shown);
    }
}

}  // namespace
}  // namespace zemvo::discovery
