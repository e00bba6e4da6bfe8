#include "discovery/scan.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

using Devices = std::vector<Device>;

TEST(MergeDevices, NeighboursThenAnswersThenThisComputerInAddressOrder) {
    struct Case {
        const char* what;
        std::vector<ArpRow> neighbours;
        SweepResult sweep;
        Devices devices;
    };
    const Case cases[] = {
        {"nothing answers, nothing listed: this computer alone", {}, {{"192.168.1.1", false}},
         {{"192.168.1.23", ""}}},
        {"numeric order, not text order",
         {{"192.168.1.100", "aa:00:00:00:00:64"}, {"192.168.1.10", "aa:00:00:00:00:0a"}},
         {{"192.168.1.2", true}, {"192.168.1.1", true}, {"192.168.1.10", true}, {"192.168.1.100", true}},
         {{"192.168.1.1", ""}, {"192.168.1.2", ""}, {"192.168.1.10", "aa:00:00:00:00:0a"}, {"192.168.1.23", ""},
          {"192.168.1.100", "aa:00:00:00:00:64"}}},
        {"a listed device that was not found present keeps its hardware address, offline; one that answers but is "
         "not listed has none",
         {{"192.168.1.37", "dc:a6:32:00:00:37"}}, {{"192.168.1.37", false}, {"192.168.1.50", true}},
         {{"192.168.1.23", ""}, {"192.168.1.37", "dc:a6:32:00:00:37", false}, {"192.168.1.50", ""}}},
        {"this computer, answering and listed, appears once with its listed address",
         {{"192.168.1.23", "00:1e:06:00:00:23"}}, {{"192.168.1.23", true}},
         {{"192.168.1.23", "00:1e:06:00:00:23"}}},
        {"a row is online only when its address was found present, whatever the table said of it",
         {{"192.168.1.40", "00:11:22:33:44:40", platform::NeighbourState::doubted},
          {"192.168.1.41", "00:11:22:33:44:41", platform::NeighbourState::doubted},
          {"192.168.1.42", "00:11:22:33:44:42", platform::NeighbourState::reachable},
          {"192.168.1.43", "00:11:22:33:44:43", platform::NeighbourState::reachable}},
         {{"192.168.1.40", false}, {"192.168.1.41", true}, {"192.168.1.42", false}, {"192.168.1.43", true}},
         {{"192.168.1.23", ""},
          {"192.168.1.40", "00:11:22:33:44:40", false},
          {"192.168.1.41", "00:11:22:33:44:41", true},
          {"192.168.1.42", "00:11:22:33:44:42", false},
          {"192.168.1.43", "00:11:22:33:44:43", true}}},
        {"a /22 in whole-address order: the third octet first, then the last",
         {{"192.168.2.5", "aa:00:00:00:02:05"}, {"192.168.0.255", "aa:00:00:00:00:ff"}},
         {{"192.168.3.0", true}, {"192.168.1.0", true}, {"192.168.0.200", true}},
         {{"192.168.0.200", ""}, {"192.168.0.255", "aa:00:00:00:00:ff", false}, {"192.168.1.0", ""},
          {"192.168.1.23", ""}, {"192.168.2.5", "aa:00:00:00:02:05", false}, {"192.168.3.0", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(merge_devices(c.neighbours, c.sweep, "192.168.1.23"), c.devices);
    }
}

TEST(HostEntry, MembersInOrderWithIdentityFromTheHardwareAddress) {
    struct Case {
        Device device;
        const char* hostname;
        const char* json;
    };
    const Case cases[] = {
        {{"192.168.1.23", ""}, "laptop.lan",
         R"({"ip":"192.168.1.23","mac":"","vendor":"","hostname":"laptop.lan","private_mac":false,"link":"","is_self":true,"online":true,"kind":"laptop","model":"","services":[]})"},
        {{"192.168.1.2", "b8:27:eb:12:34:56"}, "pi.lan",
         R"({"ip":"192.168.1.2","mac":"b8:27:eb:12:34:56","vendor":"Raspberry Pi","hostname":"pi.lan","private_mac":false,"link":"","is_self":false,"online":true,"model":"","services":[]})"},
        {{"192.168.1.10", "24:0a:c4:00:11:22"}, "",
         R"({"ip":"192.168.1.10","mac":"24:0a:c4:00:11:22","vendor":"Espressif","hostname":"","private_mac":false,"link":"wifi","is_self":false,"online":true,"model":"","services":[]})"},
        {{"192.168.1.100", "da:a1:19:00:11:22"}, "192.168.1.100",
         R"({"ip":"192.168.1.100","mac":"da:a1:19:00:11:22","vendor":"","hostname":"","private_mac":true,"link":"wifi","is_self":false,"online":true,"model":"","services":[]})"},
        {{"192.168.1.40", "00:11:22:33:44:40", false}, "192.168.1.1",
         R"({"ip":"192.168.1.40","mac":"00:11:22:33:44:40","vendor":"Cimsys","hostname":"","private_mac":false,"link":"","is_self":false,"online":false,"model":"","services":[]})"},
        {{"192.168.1.41", ""}, "evil\x1b[2J\u0085.lan",
         R"({"ip":"192.168.1.41","mac":"","vendor":"","hostname":"evil[2J.lan","private_mac":false,"link":"","is_self":false,"online":true,"model":"","services":[]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_json_text(host_entry(c.device, c.hostname, "192.168.1.23")), c.json);
    }
}

}  // namespace
}  // namespace zemvo::discovery
