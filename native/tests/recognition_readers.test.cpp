// The readers of what devices say about themselves: DNS messages (mDNS),
// NetBIOS node status, SSDP answers and UPnP descriptions, and the rules that
// turn them into names, kinds and models. Every input here is hostile.
#include "discovery/recognition/description.hpp"
#include "discovery/recognition/device_text.hpp"
#include "discovery/recognition/dns_message.hpp"
#include "discovery/recognition/kind_rules.hpp"
#include "discovery/recognition/netbios.hpp"
#include "discovery/recognition/ssdp.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The kind table names only the evidence each case has; the rest is empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zemvo::discovery {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes name(std::initializer_list<std::string> labels) {
    Bytes out;
    for (const auto& l : labels) {
        out.push_back(static_cast<std::uint8_t>(l.size()));
        out.insert(out.end(), l.begin(), l.end());
    }
    out.push_back(0);
    return out;
}
Bytes u16(unsigned v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xff)}; }
Bytes header(unsigned questions, unsigned answers) {
    return u16(0x1234) + u16(0x8400) + u16(questions) + u16(answers) + u16(0) + u16(0);
}
Bytes record(const Bytes& owner, unsigned type, const Bytes& data) {
    return owner + u16(type) + u16(1) + u16(0) + u16(120) + u16(static_cast<unsigned>(data.size())) + data;
}

TEST(DnsMessage, QueryCarriesEachQuestionAndSkipsNamesThatCannotBeSent) {
    const DnsQuestion questions[] = {{dns_name("5.2.0.192.in-addr.arpa"), dns_type_ptr},
                                     {dns_name("bad..name"), dns_type_ptr},
                                     {dns_name(std::string(64, 'x') + ".local"), dns_type_ptr},
                                     {{}, dns_type_ptr},
                                     {dns_name("_services._dns-sd._udp.local"), dns_type_ptr},
                                     // An instance's own label holds dots and goes out as one label.
                                     {{"Office Printer v2.0", "_ipp", "_tcp", "local"}, dns_type_txt}};
    const Bytes q = dns_query(0xbeef, questions);
    const Bytes expected = u16(0xbeef) + u16(0) + u16(3) + u16(0) + u16(0) + u16(0) +
                           name({"5", "2", "0", "192", "in-addr", "arpa"}) + u16(12) + u16(1) +
                           name({"_services", "_dns-sd", "_udp", "local"}) + u16(12) + u16(1) +
                           name({"Office Printer v2.0", "_ipp", "_tcp", "local"}) + u16(16) + u16(1);
    EXPECT_EQ(q, expected);
    EXPECT_EQ(reverse_ptr_name("192.0.2.5"), "5.2.0.192.in-addr.arpa");
    EXPECT_TRUE(same_dns_name({"Office Printer v2.0", "_IPP", "_tcp", "LOCAL"},
                              {"office printer V2.0", "_ipp", "_tcp", "local"}));
    EXPECT_FALSE(same_dns_name({"Office Printer v2.0", "_ipp", "_tcp", "local"},
                               dns_name("Office Printer v2.0._ipp._tcp.local")));
    EXPECT_EQ(reverse_ptr_name("192.0.2.05"), "");
    EXPECT_EQ(reverse_ptr_name("printer.local"), "");
}

TEST(DnsMessage, ReadsRecordsThroughBackwardPointersAndStopsAtBadOnes) {
    // Question "5.2.0.192.in-addr.arpa" at offset 12; the answer's owner
    // points back to it, its target is "printer" + a pointer to "local" in a
    // later TXT owner's name... (forward: refused).
    const Bytes question = name({"5", "2", "0", "192", "in-addr", "arpa"}) + u16(12) + u16(1);
    const Bytes back = {0xC0, 12};
    const Bytes ptr = record(back, 12, name({"printer", "local"}));
    const Bytes txt = record(name({"Office", "_ipp", "_tcp", "local"}), 16,
                             Bytes{7, 't', 'y', '=', 'L', 'J', '4', '0', 4, 'r', 'p', '=', 'x'});
    const Bytes a = record(name({"printer", "local"}), 1, Bytes{192, 0, 2, 5});
    const auto m = read_dns_message(header(1, 3) + question + ptr + txt + a);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->response);
    ASSERT_EQ(m->records.size(), 3u);
    EXPECT_EQ(m->questions, (std::vector<DnsQuestion>{{dns_name("5.2.0.192.in-addr.arpa"), dns_type_ptr}}));
    EXPECT_EQ(m->records[0].name, dns_name("5.2.0.192.in-addr.arpa"));
    EXPECT_EQ(m->records[0].target, (DnsName{"printer", "local"}));
    EXPECT_EQ(m->records[1].text, (std::vector<std::string>{"ty=LJ40", "rp=x"}));
    EXPECT_EQ(m->records[2].address, 0xC0000205u);

    struct Case {
        const char* what;
        Bytes message;
        std::size_t records;  // kept; SIZE_MAX for no message at all
    };
    const Bytes self_loop = {0xC0, 12};  // at offset 12, pointing at itself
    const Bytes two_loop = Bytes{1, 'a', 0xC0, 12};  // "a" then back to its own start
    const Case cases[] = {
        {"header cut short", Bytes{0x12, 0x34, 0x84}, SIZE_MAX},
        {"question name pointing at itself", header(1, 0) + self_loop + u16(12) + u16(1), SIZE_MAX},
        {"question name looping through a label", header(1, 0) + two_loop + u16(12) + u16(1), SIZE_MAX},
        {"pointer forward", header(1, 0) + Bytes{0xC0, 20} + u16(12) + u16(1) + name({"x"}), SIZE_MAX},
        {"label running past the end", header(1, 0) + Bytes{40, 'a', 'b'}, SIZE_MAX},
        {"reserved label bits", header(1, 0) + Bytes{0x80, 1} + u16(12) + u16(1), SIZE_MAX},
        {"second answer cut short", header(1, 2) + question + ptr + Bytes(ptr.begin(), ptr.end() - 3), 1},
        {"PTR data running past its length",
         header(1, 1) + question + back + u16(12) + u16(1) + u16(0) + u16(0) + u16(2) + name({"abc"}), 0},
        {"TXT string running past its length", header(0, 1) + record(name({"x"}), 16, Bytes{5, 'a'}), 0},
        {"A record of the wrong length", header(0, 1) + record(name({"x"}), 1, Bytes{1, 2, 3}), 0},
        {"more answers announced than sent", header(0, 60000) + a, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read_dns_message(c.message);
        if (c.records == SIZE_MAX) {
            EXPECT_FALSE(r);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->records.size(), c.records);
        }
    }
}

TEST(DnsMessage, NamesLongerThanDnsAllowsAreRefused) {
    Bytes long_name;
    for (int i = 0; i < 5; ++i) {
        long_name.push_back(60);
        long_name.insert(long_name.end(), 60, 'a');
    }
    long_name.push_back(0);
    EXPECT_FALSE(read_dns_message(header(1, 0) + long_name + u16(12) + u16(1)));
    Bytes max_label = {63};
    max_label.insert(max_label.end(), 63, 'b');
    max_label.push_back(0);
    EXPECT_TRUE(read_dns_message(header(1, 0) + max_label + u16(12) + u16(1)));
}

Bytes netbios_answer(unsigned id, std::vector<std::pair<std::string, std::pair<std::uint8_t, bool>>> names,
                     int cut = 0) {
    Bytes data{static_cast<std::uint8_t>(names.size())};
    for (const auto& [n, info] : names) {
        std::string padded = n;
        padded.resize(15, ' ');
        data.insert(data.end(), padded.begin(), padded.end());
        data.push_back(info.first);
        data.push_back(info.second ? 0x84 : 0x04);
        data.push_back(0);
    }
    Bytes q = netbios_status_query(static_cast<std::uint16_t>(id));
    Bytes out = u16(id) + u16(0x8400) + u16(0) + u16(1) + u16(0) + u16(0) + Bytes(q.begin() + 12, q.end() - 4) +
                u16(0x21) + u16(1) + u16(0) + u16(0) + u16(static_cast<unsigned>(data.size())) + data;
    out.resize(out.size() - static_cast<std::size_t>(cut));
    return out;
}

TEST(NetbiosStatus, TheUniqueWorkstationNameAndWhatElseIsRegistered) {
    const Bytes q = netbios_status_query(0x0102);
    ASSERT_EQ(q.size(), 50u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 13), (Bytes{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 32}));
    EXPECT_EQ(q[13], 'C');  // '*' is 0x2A: 'A'+2, 'A'+10
    EXPECT_EQ(q[14], 'K');
    EXPECT_EQ(Bytes(q.end() - 4, q.end()), (Bytes{0, 0x21, 0, 1}));

    struct Case {
        const char* what;
        Bytes answer;
        bool read;
        const char* name;
        bool workstation, file_server;
    };
    const Case cases[] = {
        {"a Windows PC", netbios_answer(7, {{"WORKGROUP", {0x00, true}}, {"DESKTOP-7QX", {0x00, false}},
                                            {"DESKTOP-7QX", {0x20, false}}}),
         true, "DESKTOP-7QX", true, true},
        {"only a group name", netbios_answer(7, {{"WORKGROUP", {0x00, true}}}), true, "", false, false},
        {"another transaction", netbios_answer(8, {{"PC", {0x00, false}}}), false, "", false, false},
        {"name table cut short", netbios_answer(7, {{"PC", {0x00, false}}}, 5), false, "", false, false},
        {"control bytes kept for the cleaner", netbios_answer(7, {{"A\x1b[31mB", {0x00, false}}}), true,
         "A\x1b[31mB", true, false},
        {"nothing", Bytes{}, false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = read_netbios_status(c.answer, 7);
        ASSERT_EQ(r.has_value(), c.read);
        if (!r) continue;
        EXPECT_EQ(r->name, c.name);
        EXPECT_EQ(r->workstation, c.workstation);
        EXPECT_EQ(r->file_server, c.file_server);
    }
}

TEST(Ssdp, AnswersAndTheOnlyLocationsThatAreFetched) {
    EXPECT_EQ(ssdp_search(), "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\n"
                             "MX: 1\r\nST: upnp:rootdevice\r\n\r\n");
    const auto a = read_ssdp_answer("HTTP/1.1 200 OK\r\nCache-Control: max-age=1800\r\nlocation:  "
                                    "http://192.0.2.150:55000/dd.xml \r\nSERVER: Linux UPnP/1.0\r\n\r\n");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->location, "http://192.0.2.150:55000/dd.xml");
    EXPECT_EQ(a->server, "Linux UPnP/1.0");
    EXPECT_FALSE(read_ssdp_answer("HTTP/1.1 404 Not Found\r\nLOCATION: http://192.0.2.150/\r\n\r\n"));
    EXPECT_FALSE(read_ssdp_answer("NOTIFY * HTTP/1.1\r\nLOCATION: http://192.0.2.150/\r\n\r\n"));
    EXPECT_FALSE(read_ssdp_answer("HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n"));
    EXPECT_FALSE(read_ssdp_answer(""));

    struct Case {
        const char* location;
        bool fetched;
        unsigned port;
        const char* path;
    };
    const Case cases[] = {
        {"http://192.0.2.150:55000/dd.xml", true, 55000, "/dd.xml"},
        {"HTTP://192.0.2.150/", true, 80, "/"},
        {"http://192.0.2.150", true, 80, "/"},
        {"http://192.0.2.1:55000/dd.xml", false, 0, ""},  // another device
        {"http://127.0.0.1:8080/admin", false, 0, ""},
        {"http://tv.local:55000/dd.xml", false, 0, ""},
        {"http://user@192.0.2.150/", false, 0, ""},
        {"https://192.0.2.150/dd.xml", false, 0, ""},
        {"file:///etc/passwd", false, 0, ""},
        {"http://192.0.2.150:0/", false, 0, ""},
        {"http://192.0.2.150:65536/", false, 0, ""},
        {"http://192.0.2.150:80x/", false, 0, ""},
        {"http://192.0.2.150/a b", false, 0, ""},
        {"http://192.0.2.150/a\r\nHost: evil", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const auto at = description_address(c.location, "192.0.2.150");
        ASSERT_EQ(at.has_value(), c.fetched);
        if (!at) continue;
        EXPECT_EQ(at->host, "192.0.2.150");
        EXPECT_EQ(at->port, c.port);
        EXPECT_EQ(at->path, c.path);
    }
}

TEST(UpnpDescription, RootDeviceMembersWithoutEntitiesOrOutsideReferences) {
    const std::string tv = R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0"><specVersion><major>1</major></specVersion>
<device><deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>
<friendlyName>Living Room TV &amp; more</friendlyName><manufacturer>Vestel</manufacturer>
<modelName>Smart TV 43</modelName>
<deviceList><device><friendlyName>inner</friendlyName></device></deviceList></device></root>)";
    const auto d = read_description(tv);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->friendly_name, "Living Room TV & more");
    EXPECT_EQ(d->device_type, "urn:schemas-upnp-org:device:MediaRenderer:1");
    EXPECT_EQ(d->manufacturer, "Vestel");
    EXPECT_EQ(d->model_name, "Smart TV 43");

    const auto prefixed = read_description(
        R"(<u:root xmlns:u="urn:schemas-upnp-org:device-1-0"><u:device><u:friendlyName>N</u:friendlyName></u:device></u:root>)");
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->friendly_name, "N");

    // Declared entities are never expanded, inside or outside.
    const auto laughs = read_description(R"(<?xml version="1.0"?>
<!DOCTYPE root [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY x SYSTEM "file:///etc/hostname">]>
<root><device><friendlyName>&b;&x;</friendlyName></device></root>)");
    if (laughs) {
        EXPECT_EQ(laughs->friendly_name.find("aaaa"), std::string::npos);
        EXPECT_LT(laughs->friendly_name.size(), 16u);
    }

    EXPECT_FALSE(read_description("<root><device><friendlyName>open"));
    EXPECT_FALSE(read_description("<other><device/></other>"));
    EXPECT_FALSE(read_description("<root><specVersion/></root>"));
    EXPECT_FALSE(read_description(""));
    std::string big = "<root><device><friendlyName>" + std::string(description_limit, 'x') +
                      "</friendlyName></device></root>";
    EXPECT_FALSE(read_description(big));
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(read_description("<root><device>" + deep + "</device></root>"));
}

TEST(DeviceText, NamesAreCleanedAndCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"Office Printer", "Office Printer"},
        {"  two\t\tspaces \r\n", "two spaces"},
        {"bell\a and \x1b[2Jclear", "bell and [2Jclear"},
        {"del\x7f and C1 \xc2\x85 gone", "del and C1 gone"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
        {std::string(100, 'n'), std::string(63, 'n')},
        {std::string(62, 'a') + "éé", std::string(62, 'a') + "é"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(clean_device_text(in), out);
    }
    EXPECT_EQ(mdns_host_name("printer.local."), "printer");
    EXPECT_EQ(mdns_host_name("Printer.LOCAL"), "Printer");
    EXPECT_EQ(mdns_host_name("nas.lan"), "nas.lan");
    EXPECT_EQ(mdns_host_name(".local"), ".local");
}

TEST(KindRules, PlainEvidenceOnlyAndTheFirstRuleThatHolds) {
    struct Case {
        const char* what;
        KindEvidence evidence;
        const char* kind;
    };
    const Case cases[] = {
        {"nothing said", {}, ""},
        {"IPP printer", {.service_types = {"_ipp._tcp"}}, "printer"},
        {"raw-port printer announced", {.service_types = {"_http._tcp", "_pdl-datastream._tcp"}}, "printer"},
        {"UPnP printer", {.upnp_type = "urn:schemas-upnp-org:device:Printer:1"}, "printer"},
        {"ports of a printer that says nothing", {.services = {80, 515, 9100}}, "printer"},
        {"9100 alone is not enough", {.services = {9100}}, ""},
        {"TV by name",
         {.upnp_type = "urn:schemas-upnp-org:device:MediaRenderer:1", .upnp_name = "Living Room TV"},
         "tv"},
        {"TV by model",
         {.upnp_type = "urn:schemas-upnp-org:device:MediaRenderer:1", .upnp_model = "43UK6300 Television"},
         "tv"},
        {"a renderer that is not said to be a TV",
         {.upnp_type = "urn:schemas-upnp-org:device:MediaRenderer:1", .upnp_name = "Kitchen KTVbox"},
         ""},
        {"a TV name on something else", {.upnp_type = "urn:schemas-upnp-org:device:MediaServer:1", .upnp_name = "TV"},
         ""},
        {"Synology", {.vendor = "Synology"}, "nas"},
        {"QNAP", {.vendor = "QNAP"}, "nas"},
        {"workstation with SMB", {.workstation = true, .services = {139, 445}}, "pc"},
        {"workstation with remote desktop", {.workstation = true, .services = {3389}}, "pc"},
        {"workstation with nothing open", {.workstation = true}, ""},
        {"SMB without NetBIOS", {.services = {445}}, ""},
        {"camera", {.upnp_type = "urn:schemas-upnp-org:device:DigitalSecurityCamera:1"}, "camera"},
        {"printer beats a Synology maker", {.vendor = "Synology", .service_types = {"_ipp._tcp"}}, "printer"},
        {"case of the announced type", {.service_types = {"_IPP._TCP"}}, "printer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kind_from_evidence(c.evidence), c.kind);
    }
}

}  // namespace
}  // namespace zemvo::discovery
