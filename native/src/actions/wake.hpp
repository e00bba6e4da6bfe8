#pragma once
// Waking a sleeping device: the standard Wake-on-LAN packet (six 0xFF bytes,
// then the device's hardware address sixteen times) by UDP to port 9, sent
// to the limited broadcast and to the directed broadcast of each of this
// machine's interfaces, so that it reaches the device's segment whichever
// interface carries the default route. The rules are pure; the sending is a
// seam, so tests never put a packet on a real network.
#include "bridge/answer.hpp"
#include "platform/ipv4_interfaces.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::actions {

using HardwareAddress = std::array<std::uint8_t, 6>;
using WakePacket = std::array<std::uint8_t, 6 + 16 * 6>;

inline constexpr std::uint16_t wake_port = 9;
inline constexpr std::uint32_t limited_broadcast = 0xFFFFFFFFu;
inline constexpr std::string_view bad_hardware_address = "That is not a valid hardware address.";

// Six pairs of hexadecimal digits (either case) joined by ":" throughout or
// by "-" throughout. Nothing around them. The broadcast address and every
// multicast address (lowest bit of the first byte set) are refused: no single
// device sleeps behind them, and a packet for them would wake whatever listens.
std::optional<HardwareAddress> read_hardware_address(std::string_view text);

WakePacket wake_packet(const HardwareAddress& mac);

// The limited broadcast, then each interface's directed broadcast (host byte
// order), each once. An interface whose mask is not a run of leading ones, or
// whose prefix is longer than 30 bits (a point-to-point /31 or a lone /32),
// has no broadcast of its own and adds nothing.
std::vector<std::uint32_t> wake_destinations(std::span<const platform::Ipv4Interface> interfaces);

// Sends the packet to every destination on `port`; nothing when at least one
// send went out, else the system's failure text of the first failure.
using WakeSender = std::function<std::expected<void, std::string>(
    std::span<const std::uint8_t> packet, std::span<const std::uint32_t> destinations, std::uint16_t port)>;

// The sender that uses this machine's sockets and interfaces.
WakeSender system_wake_sender();

// The `wake_device` command: true once sent, or the refusal text before any
// socket is touched.
Answer wake_device(std::string_view mac, const WakeSender& send,
                   std::span<const platform::Ipv4Interface> interfaces);

}  // namespace zemvo::actions
