// Build step: reads the IEEE registry's CSV files (Registry, Assignment,
// Organization Name, Organization Address) and writes the C++ arrays of
// discovery/recognition/maker_table_data.hpp, with each name already cut to
// its brand.
//
//   zemvo-maker-table-gen OUT.cpp REGISTRY.csv...
#include "discovery/recognition/brand.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One CSV record (RFC 4180 quoting), which may span lines inside quotes.
bool read_record(std::istream& in, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false, any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (quoted) {
            if (c == '"') {
                if (in.peek() == '"') {
                    in.get(c);
                    field += '"';
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!any) return false;
    fields.push_back(field);
    return true;
}

std::string c_string(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zemvo-maker-table-gen OUT.cpp REGISTRY.csv...\n";
        return 2;
    }
    // Keyed by prefix length in hex digits (6, 7, 9); the first file to name
    // a block wins.
    std::map<int, std::map<std::uint64_t, std::string>> blocks;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "zemvo-maker-table-gen: cannot read " << argv[i] << "\n";
            return 1;
        }
        std::vector<std::string> fields;
        read_record(in, fields);  // the heading
        while (read_record(in, fields)) {
            if (fields.size() < 3) continue;
            const std::string& assignment = fields[1];
            const int digits = static_cast<int>(assignment.size());
            if (digits != 6 && digits != 7 && digits != 9) continue;
            std::uint64_t key = 0;
            bool hex = true;
            for (const char c : assignment) {
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (d < 0) hex = false;
                key = (key << 4) | static_cast<std::uint64_t>(d < 0 ? 0 : d);
            }
            if (!hex) continue;
            const std::string& organisation = fields[2];
            // Blocks handed on to smaller registrations, and hidden owners,
            // name no maker.
            if (organisation == "Private" || organisation == "IEEE Registration Authority") continue;
            std::string brand = zemvo::discovery::brand_name(organisation);
            if (brand.empty()) continue;
            blocks[digits].emplace(key, std::move(brand));
        }
    }

    std::map<std::string, std::uint16_t> index;
    std::vector<std::string> brands;
    for (const auto& [digits, table] : blocks) {
        for (const auto& [key, brand] : table) {
            if (index.contains(brand)) continue;
            if (brands.size() >= 65535) {
                std::cerr << "zemvo-maker-table-gen: more brands than a 16-bit index holds\n";
                return 1;
            }
            index.emplace(brand, static_cast<std::uint16_t>(brands.size()));
            brands.push_back(brand);
        }
    }

    std::ostringstream out;
    out << "// Written by zemvo-maker-table-gen from the IEEE registry; not to be edited.\n"
           "#include \"discovery/recognition/maker_table_data.hpp\"\n\n"
           "namespace zemvo::discovery::maker_data {\n\n";
    out << "const char brand_text[] =\n";
    std::uint32_t offset = 0;
    std::vector<std::uint32_t> starts;
    for (const auto& brand : brands) {
        starts.push_back(offset);
        offset += static_cast<std::uint32_t>(brand.size());
        out << "    " << c_string(brand) << "\n";
    }
    starts.push_back(offset);
    out << "    \"\";\n\nconst std::uint32_t brand_start[] = {";
    for (std::size_t i = 0; i < starts.size(); ++i) out << (i % 12 ? " " : "\n    ") << starts[i] << ",";
    out << "\n};\n";

    const std::pair<int, const char*> registries[] = {{6, "ma_l"}, {7, "ma_m"}, {9, "ma_s"}};
    for (const auto& [digits, name] : registries) {
        const auto& table = blocks[digits];
        const char* key_type = digits == 9 ? "std::uint64_t" : "std::uint32_t";
        out << "\nconst " << key_type << " " << name << "_keys[] = {";
        std::size_t n = 0;
        for (const auto& [key, brand] : table) out << (n++ % 8 ? " " : "\n    ") << "0x" << std::hex << key << std::dec << ",";
        if (table.empty()) out << "0";
        out << "\n};\nconst std::uint16_t " << name << "_brands[] = {";
        n = 0;
        for (const auto& [key, brand] : table) out << (n++ % 16 ? " " : "\n    ") << index[brand] << ",";
        if (table.empty()) out << "0";
        out << "\n};\nconst std::size_t " << name << "_count = " << table.size() << ";\n";
    }
    out << "\n}  // namespace zemvo::discovery::maker_data\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::cerr << "zemvo-maker-table-gen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
