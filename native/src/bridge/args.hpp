#pragma once
// Reading a call's named arguments. Every key is required and typed, but for
// an optional text, which may be left out (or null) and then reads as empty
// text; members a command does not read are ignored. Error texts follow the bridge's wording:
//   invalid args `KEY` for command `CMD`: REASON
#include "bridge/json.hpp"

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zemvo {

enum class ArgType { string, boolean, string_array, optional_string };

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

using ArgValue = std::variant<std::string, bool, std::vector<std::string>>;

// The values of one call, in the order of the command's ArgSpecs.
class Args {
public:
    Args() = default;
    explicit Args(std::vector<ArgValue> values) : values_(std::move(values)) {}

    const std::string& text(std::size_t i) const { return std::get<std::string>(values_.at(i)); }
    bool flag(std::size_t i) const { return std::get<bool>(values_.at(i)); }
    const std::vector<std::string>& texts(std::size_t i) const {
        return std::get<std::vector<std::string>>(values_.at(i));
    }

private:
    std::vector<ArgValue> values_;
};

template <typename T>
using ArgResult = std::expected<T, std::string>;

ArgResult<std::string> read_string(const Json& args, std::string_view command, std::string_view key);
ArgResult<bool> read_bool(const Json& args, std::string_view command, std::string_view key);
ArgResult<std::vector<std::string>> read_string_array(const Json& args, std::string_view command,
                                                      std::string_view key);

// Reads every argument in order; the first missing or mistyped key ends the read.
ArgResult<Args> read_args(const Json& args, std::string_view command, std::span<const ArgSpec> specs);

}  // namespace zemvo
