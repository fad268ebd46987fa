#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pb {

class Md5 {
public:
    static std::array<uint8_t, 16> Digest(std::span<const uint8_t> bytes);
    // The digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static std::string Hex(std::string_view utf8);
};

}  // namespace pb
