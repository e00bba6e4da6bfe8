#include "update/feed.hpp"

#include "update/bounded_json.hpp"
#include "update/versions.hpp"

#include <array>
#include <cstddef>

namespace zemvo::update {
namespace {

using nlohmann::json;

constexpr std::string_view product_key = "zemvo";
// Members that may name the program in an array entry, in the order they are tried.
constexpr std::array<std::string_view, 6> name_members{"slug", "id", "key", "programme", "program", "name"};
// Members of an object that may hold lists of entries, in the order they are tried.
constexpr std::array<std::string_view, 3> list_members{"updates", "items", "data"};

const json* member(const json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::string> usable_version(const json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    if (!parse_version(text)) return std::nullopt;
    return normalise_version(text);
}

bool names_program(const json& entry) {
    for (const auto key : name_members) {
        const json* v = member(entry, key);
        if (v && v->is_string() && equals_ignoring_ascii_case(v->get_ref<const std::string&>(), product_key))
            return true;
    }
    return false;
}

struct Child {
    const json* value = nullptr;
    std::size_t levels = 0;  // how far below the object it lies
};

// The program's own child of an object: "zemvo", or "zemvo" inside a
// "programmes" or "programs" object.
Child program_child(const json& object) {
    if (const json* c = member(object, product_key)) return {c, 1};
    for (const auto group : {std::string_view("programmes"), std::string_view("programs")}) {
        const json* g = member(object, group);
        if (g && g->is_object()) {
            if (const json* c = member(*g, product_key)) return {c, 2};
        }
    }
    return {};
}

std::optional<std::string> search(const json& value, std::size_t depth);

std::optional<std::string> search_object(const json& object, std::size_t depth) {
    if (const Child child = program_child(object); child.value) {
        if (auto found = search(*child.value, depth + child.levels)) return found;
    }
    if (auto own = usable_version(member(object, "version"))) return own;
    for (const auto key : list_members) {
        if (const json* list = member(object, key)) {
            if (auto found = search(*list, depth + 1)) return found;
        }
    }
    return std::nullopt;
}

std::optional<std::string> search(const json& value, std::size_t depth) {
    if (depth > max_json_depth) return std::nullopt;
    if (value.is_object()) return search_object(value, depth);
    if (!value.is_array()) return std::nullopt;
    // Only the first entry that names the program counts, found or not.
    for (const json& entry : value) {
        if (entry.is_object() && names_program(entry)) return search_object(entry, depth + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_feed_version(const json& feed) { return search(feed, 1); }

std::optional<std::string> version_file_version(const json& file) {
    if (!file.is_object()) return std::nullopt;
    return usable_version(member(file, "version"));
}

}  // namespace zemvo::update
