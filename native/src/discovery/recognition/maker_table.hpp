#pragma once
// The IEEE maker registry (MA-L, MA-M, MA-S and the older IAB blocks), turned
// into brand names at build time (native/tools/maker_table_gen.cpp) and
// compiled in: nothing is read at run time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zemvo::discovery {

// The brand registered for the block holding the 48-bit hardware address
// `mac`; the longest registered prefix (36, 28, then 24 bits) wins. Empty when
// no block is registered.
std::string_view registered_maker(std::uint64_t mac);

// How many prefixes the table holds.
std::size_t maker_table_size();

// A normalised hardware address (lower case, colon-separated, 17 characters)
// as its 48-bit value; nothing for any other text.
std::optional<std::uint64_t> mac_value(std::string_view mac);

}  // namespace zemvo::discovery
