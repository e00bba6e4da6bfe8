#include "discovery/recognition/maker_table.hpp"

#include "discovery/recognition/maker_table_data.hpp"

#include <algorithm>

namespace zemvo::discovery {
namespace {

template <typename Key>
std::optional<std::uint16_t> find_block(const Key* keys, const std::uint16_t* brands, std::size_t count, Key key) {
    const Key* end = keys + count;
    const Key* at = std::lower_bound(keys, end, key);
    if (at == end || *at != key) return std::nullopt;
    return brands[at - keys];
}

std::string_view brand_of(std::uint16_t index) {
    return {maker_data::brand_text + maker_data::brand_start[index],
            maker_data::brand_start[index + 1] - maker_data::brand_start[index]};
}

int lower_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string_view registered_maker(std::uint64_t mac) {
    using namespace maker_data;
    if (auto b = find_block<std::uint64_t>(ma_s_keys, ma_s_brands, ma_s_count, mac >> 12)) return brand_of(*b);
    if (auto b = find_block<std::uint32_t>(ma_m_keys, ma_m_brands, ma_m_count, static_cast<std::uint32_t>(mac >> 20))) {
        return brand_of(*b);
    }
    if (auto b = find_block<std::uint32_t>(ma_l_keys, ma_l_brands, ma_l_count, static_cast<std::uint32_t>(mac >> 24))) {
        return brand_of(*b);
    }
    return {};
}

std::size_t maker_table_size() { return maker_data::ma_l_count + maker_data::ma_m_count + maker_data::ma_s_count; }

std::optional<std::uint64_t> mac_value(std::string_view mac) {
    if (mac.size() != 17) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (i % 3 == 2) {
            if (mac[i] != ':') return std::nullopt;
            continue;
        }
        const int digit = lower_hex(mac[i]);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace zemvo::discovery
