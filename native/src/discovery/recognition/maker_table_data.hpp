#pragma once
// The arrays written by native/tools/maker_table_gen.cpp into the build folder.
// Keys are ascending; brands[i] indexes brand_start for keys[i].
#include <cstddef>
#include <cstdint>

namespace zemvo::discovery::maker_data {

extern const char brand_text[];
extern const std::uint32_t brand_start[];  // one more than there are brands

extern const std::uint32_t ma_l_keys[];  // the first 24 bits
extern const std::uint16_t ma_l_brands[];
extern const std::size_t ma_l_count;
extern const std::uint32_t ma_m_keys[];  // the first 28 bits
extern const std::uint16_t ma_m_brands[];
extern const std::size_t ma_m_count;
extern const std::uint64_t ma_s_keys[];  // the first 36 bits
extern const std::uint16_t ma_s_brands[];
extern const std::size_t ma_s_count;

}  // namespace zemvo::discovery::maker_data
