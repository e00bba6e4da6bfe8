// A command call as the page's message carries it: parsed the way the bridge
// does, then its arguments read for commands of every argument shape. A read
// gives either the typed values or one error text in the bridge's wording.
#include "bridge/args.hpp"
#include "fuzz_check.hpp"

#include <array>
#include <variant>

using namespace zemvo;

namespace {

constexpr std::array<ArgSpec, 3> mixed{{{"ip", ArgType::string}, {"https", ArgType::boolean},
                                        {"ips", ArgType::string_array}}};
constexpr std::array<ArgSpec, 1> one_text{{{"json", ArgType::string}}};
constexpr std::array<ArgSpec, 0> none{};
constexpr std::array<ArgSpec, 1> maybe_text{{{"adapter", ArgType::optional_string}}};

void read_for(const Json& args, std::span<const ArgSpec> specs) {
    const auto read = read_args(args, "fuzz_command", specs);
    if (!read) {
        fuzz::require(read.error().starts_with("invalid args `"), "error in the bridge's wording");
        return;
    }
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].type == ArgType::optional_string) {
            // Left out or null reads as empty text; anything else was a string.
            const bool absent = !args.is_object() || !args.contains(specs[i].key) || args.at(std::string(specs[i].key)).is_null();
            fuzz::require(absent ? read->text(i).empty() : read->text(i) == args.at(std::string(specs[i].key)).get<std::string>(),
                          "optional text read as given");
            continue;
        }
        const Json& given = args.at(std::string(specs[i].key));
        switch (specs[i].type) {
        case ArgType::string: fuzz::require(read->text(i) == given.get<std::string>(), "text read as given"); break;
        case ArgType::boolean: fuzz::require(read->flag(i) == given.get<bool>(), "flag read as given"); break;
        case ArgType::string_array: fuzz::require(read->texts(i).size() == given.size(), "every item read"); break;
        case ArgType::optional_string: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    Json call = Json::parse(text.begin(), text.end(), nullptr, false);
    if (call.is_discarded()) return 0;
    // The bridge hands the call's `args` member on when there is one, and the
    // whole value stands in here otherwise, so every shape reaches the readers.
    const Json& args = call.is_object() && call.contains("args") ? call["args"] : call;
    read_for(args, mixed);
    read_for(args, one_text);
    read_for(args, none);
    read_for(args, maybe_text);
    // The error texts picture the offending value; they must stay printable JSON.
    (void)to_json_text(args);
    return 0;
}
