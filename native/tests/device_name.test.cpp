// The one cleaning rule for device names, on names a hostile device or a
// tampered hosts file could give.
#include "discovery/device_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::discovery {
namespace {

TEST(CleanDeviceName, DropsControlCharactersCutsLongLabelsAndRefusesAddresses) {
    const std::string label63(63, 'a');
    const std::string umlauts63 = [] {
        std::string s;
        for (int i = 0; i < 63; ++i) s += "\xC3\xA4";  // ä: two bytes, one character
        return s;
    }();
    struct Case {
        const char* what;
        std::string name;
        std::string clean;
    };
    const Case cases[] = {
        {"an ordinary name", "printer.lan", "printer.lan"},
        {"a single label", "nas", "nas"},
        {"escape sequence", "evil\x1b[31m.lan", "evil[31m.lan"},
        {"bell and delete", "a\x07""b\x7f""c", "abc"},
        {"line breaks", "one\r\ntwo\tthree", "onetwothree"},
        {"next line (U+0085) and another C1 control (U+009B)", "a\xC2\x85""b\xC2\x9B""c", "abc"},
        {"a zero byte", std::string("pi\0.lan", 7), "pi.lan"},
        {"letters beyond ASCII are kept", "k\xC3\xBC""che.lan", "k\xC3\xBC""che.lan"},
        {"invalid UTF-8 reads as U+FFFD", "a\xFF""b", "a\xEF\xBF\xBD""b"},
        {"a label of 63 is kept", label63 + ".lan", label63 + ".lan"},
        {"a label of 64 is cut to 63", label63 + "b.lan", label63 + ".lan"},
        {"every label is cut", label63 + "xyz." + label63 + "xyz", label63 + "." + label63},
        {"63 characters, not 63 bytes", umlauts63 + "\xC3\xA4.lan", umlauts63 + ".lan"},
        {"control characters do not count toward the label", std::string(10, '\x1b') + label63, label63},
        {"another device's address", "192.0.2.1", ""},
        {"an address with a trailing dot", "192.0.2.1.", ""},
        {"an address with leading zeros", "192.168.001.010", ""},
        {"an address hidden behind control characters", "192.0.\x1b""2.1", ""},
        {"numbers that are no address (three labels)", "10.0.1", "10.0.1"},
        {"numbers that are no address (five labels)", "1.2.3.4.5", "1.2.3.4.5"},
        {"a name that starts like an address", "192.0.2.1.lan", "192.0.2.1.lan"},
        {"only control characters", "\x1b\x07", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clean_device_name(c.name), c.clean);
    }
}

}  // namespace
}  // namespace zemvo::discovery
