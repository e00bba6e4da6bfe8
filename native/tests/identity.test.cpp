#include "discovery/identity.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

TEST(DeviceIdentity, MakerPrivateBitAndLinkFromTheHardwareAddress) {
    struct Case {
        const char* mac;
        const char* vendor;
        bool is_private;
        const char* link;
    };
    const Case cases[] = {
        {"b8:27:eb:12:34:56", "Raspberry Pi", false, ""},
        {"dc:a6:32:00:00:01", "Raspberry Pi", false, ""},
        {"d8:3a:dd:00:00:01", "Raspberry Pi", false, ""},
        {"24:0a:c4:00:11:22", "Espressif", false, "wifi"},
        {"3c:71:bf:00:11:22", "Espressif", false, "wifi"},
        {"a4:cf:12:0b:3c:5d", "Espressif", false, "wifi"},
        {"da:a1:19:00:11:22", "", true, "wifi"},
        {"02:00:00:00:00:01", "", true, "wifi"},
        {"3c:52:82:00:00:01", "Hewlett Packard", false, ""},
        // The table is matched as the scan passes it: normalised, lower case.
        {"B8:27:EB:12:34:56", "", false, ""},
        {"DA:A1:19:00:11:22", "", true, "wifi"},
        {"", "", false, ""},
        {"b8:27:e", "", false, ""},
        {"2", "", false, ""},  // shorter than two characters reads as "00"
        {"zz:00:00:00:00:00", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(vendor_for_mac(c.mac), c.vendor);
        EXPECT_EQ(is_private_mac(c.mac), c.is_private);
        EXPECT_EQ(guess_link(c.mac), c.link);
    }
}

}  // namespace
}  // namespace zemvo::discovery
