#include "bridge/args.hpp"


namespace zemvo {
namespace {

std::string arg_error(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// A short picture of an unexpected value, in the manner of a JSON reader's
// type-mismatch message: `invalid type: string "yes", expected a boolean`.
std::string describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::string: return "string " + to_json_text(value);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + to_json_text(value) + "`";
    case Json::value_t::number_float: return "floating point `" + to_json_text(value) + "`";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
    }
}

std::string mismatch(const Json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// The member, or nullptr when the key is absent (or the arguments are not an object).
const Json* member(const Json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

std::string missing(std::string_view command, std::string_view key) {
    return arg_error(command, key,
                     "command " + std::string(command) + " missing required key " + std::string(key));
}

}  // namespace

ArgResult<std::string> read_string(const Json& args, std::string_view command, std::string_view key) {
    const Json* v = member(args, key);
    if (!v) return std::unexpected(missing(command, key));
    if (!v->is_string()) return std::unexpected(arg_error(command, key, mismatch(*v, "a string")));
    return v->get<std::string>();
}

ArgResult<bool> read_bool(const Json& args, std::string_view command, std::string_view key) {
    const Json* v = member(args, key);
    if (!v) return std::unexpected(missing(command, key));
    if (!v->is_boolean()) return std::unexpected(arg_error(command, key, mismatch(*v, "a boolean")));
    return v->get<bool>();
}

ArgResult<std::vector<std::string>> read_string_array(const Json& args, std::string_view command,
                                                      std::string_view key) {
    const Json* v = member(args, key);
    if (!v) return std::unexpected(missing(command, key));
    if (!v->is_array()) return std::unexpected(arg_error(command, key, mismatch(*v, "a sequence")));
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const Json& item : *v) {
        if (!item.is_string()) return std::unexpected(arg_error(command, key, mismatch(item, "a string")));
        out.push_back(item.get<std::string>());
    }
    return out;
}

ArgResult<Args> read_args(const Json& args, std::string_view command, std::span<const ArgSpec> specs) {
    std::vector<ArgValue> values;
    values.reserve(specs.size());
    for (const ArgSpec& arg : specs) {
        switch (arg.type) {
        case ArgType::string: {
            auto v = read_string(args, command, arg.key);
            if (!v) return std::unexpected(std::move(v.error()));
            values.emplace_back(std::move(*v));
            break;
        }
        case ArgType::optional_string: {
            const Json* v = member(args, arg.key);
            if (v == nullptr || v->is_null()) {
                values.emplace_back(std::string());
                break;
            }
            auto text = read_string(args, command, arg.key);
            if (!text) return std::unexpected(std::move(text.error()));
            values.emplace_back(std::move(*text));
            break;
        }
        case ArgType::boolean: {
            auto v = read_bool(args, command, arg.key);
            if (!v) return std::unexpected(std::move(v.error()));
            values.emplace_back(*v);
            break;
        }
        case ArgType::string_array: {
            auto v = read_string_array(args, command, arg.key);
            if (!v) return std::unexpected(std::move(v.error()));
            values.emplace_back(std::move(*v));
            break;
        }
        }
    }
    return Args(std::move(values));
}

}  // namespace zemvo
