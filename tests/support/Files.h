#pragma once
// Small file helpers shared by the tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wf::test {

// The whole file as bytes ("" when it cannot be opened).
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace wf::test
