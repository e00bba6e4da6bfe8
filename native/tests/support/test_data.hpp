#pragma once
// Real tool output kept under native/tests/data.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zemvo::test_support {

inline std::string test_data(const std::string& name) {
    std::ifstream in(std::string(ZEMVO_TEST_DATA) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing test data " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zemvo::test_support
