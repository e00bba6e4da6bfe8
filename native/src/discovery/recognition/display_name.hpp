#pragma once
// Host names that a device makes up from its serial or hardware address, and
// the better name it may announce instead.
#include <string>
#include <string_view>

namespace zemvo::discovery {

// True for names a device generated rather than a person chose: a Brother
// printer's "BRW"/"BRN" and an Epson's "EPSON" or an HP's "HP" before hex digits,
// Android's "android-" before hex digits, Espressif's "ESP_"/"ESP-" before hex
// digits, and a hardware address written in hex (with or without separators).
bool is_generated_host_name(std::string_view name);

// The name a device is shown by: `host_name`, unless it is generated and the
// device announced a DNS-SD instance name ("Brother HL-L2350DW series"), which
// is then taken. Both are expected cleaned already.
std::string display_name(const std::string& host_name, const std::string& instance_name);


}  // namespace zemvo::discovery
