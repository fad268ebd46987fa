#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Base64 with the standard alphabet and "=" padding, no line breaks. Decoding is strict: any other
// character, a missing or misplaced "=", a length that is not a multiple of 4, or non-zero bits
// after the last byte is an error.
class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::string Encode(std::string_view bytes) {
        return Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // On failure returns false, leaves out empty and says why (with the offset) in error.
    static bool Decode(std::string_view text, std::vector<uint8_t>& out, std::string* error = nullptr);
};

}  // namespace pb
