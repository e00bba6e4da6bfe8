#pragma once
// Blocks of IPv4 addresses: the network an adapter is on, and the part of it a
// scan covers. Every "is this address ours" question is membership in one of
// them, never a comparison of address text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

// The address as a number in host order, for dotted decimal text::is_ipv4 takes.
std::optional<std::uint32_t> ipv4_number(std::string_view text);
std::string ipv4_text(std::uint32_t address);

struct Block {
    std::uint32_t network = 0;  // host order, the host bits clear
    int length = 24;            // 0 to 32

    // The block of `length` bits that holds `address`.
    static Block around(std::uint32_t address, int length);
    // "192.168.0.0/23" (the host bits may be set: "10.0.4.7/22" is 10.0.4.0/22).
    static std::optional<Block> from_cidr(std::string_view text);

    std::uint32_t first() const { return network; }
    std::uint32_t last() const;
    std::uint64_t size() const { return std::uint64_t{1} << (32 - length); }
    bool contains(std::uint32_t address) const;
    bool contains(std::string_view address) const;
    // Its network and broadcast addresses, which name no single device; a /31
    // and a /32 have none (both addresses of a /31 are its two ends).
    bool is_edge(std::uint32_t address) const;
    std::string cidr() const;

    bool operator==(const Block&) const = default;
};

// The widest prefix a scan covers whole.
inline constexpr int widest_scan = 22;

// What one scan covers: the adapter's real block, and the part of it swept,
// which is the whole block from a /22 to a /32, and the /22 around the own
// address in a wider one.
struct ScanArea {
    Block network;
    Block scanned;

    static ScanArea of(std::uint32_t address, int real_length);
    // Every address, as the neighbour table is read when no one area is meant.
    static ScanArea everywhere();

    // The scan covers only part of the real network.
    bool partial() const { return scanned.length > network.length; }
    // Inside the swept block, and not the real block's network or broadcast
    // address.
    bool holds(std::uint32_t address) const;
    bool holds(std::string_view address) const;
    // Every address it holds, in order: what the sweep probes.
    std::vector<std::string> candidates() const;

    bool operator==(const ScanArea&) const = default;
};

}  // namespace zemvo::discovery
