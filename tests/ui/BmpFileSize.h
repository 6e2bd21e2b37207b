#pragma once

#include <QSize>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zeltrovan::testing {

inline std::vector<char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from a BMP file's information header; an empty size if it has none.
inline QSize BmpSize(const std::filesystem::path& path) {
    const std::vector<char> bytes = ReadAll(path);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return {};
    }
    const auto read32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 4; i-- > 0;) {
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return static_cast<int>(value);
    };
    return {read32(18), read32(22)};
}

} // namespace zeltrovan::testing
