/*
 * Converts bytes to Base64 and back in groups of three bytes and four characters, with a 24-bit
 * integer holding each group. Encoding and decoding share one alphabet, from which the reverse
 * table is built at compile time. The decoder sizes its output from the length and padding first,
 * then fills it group by group, and empties it again on any error.
 */
#include "platform/codec/Base64.h"

#include <array>

namespace pb {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> t{};
    // -1 marks a byte outside the alphabet; "=" is one of these, so it fails wherever data is
    // expected.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = int8_t(i);
    return t;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    // Rounds up to whole groups: 4 bytes need 8 characters.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out[o] = kAlphabet[v >> 18];
        out[o + 1] = kAlphabet[(v >> 12) & 63];
        out[o + 2] = kAlphabet[(v >> 6) & 63];
        out[o + 3] = kAlphabet[v & 63];
    }
    // One or two bytes are left over; the missing ones count as zero bits and show as "=".
    if (size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out[o] = kAlphabet[v >> 18];
        out[o + 1] = kAlphabet[(v >> 12) & 63];
        out[o + 2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o + 3] = '=';
    }
    return out;
}

bool Base64::Decode(std::string_view text, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        out.clear();
        return false;
    };
    if (text.size() % 4 != 0)
        return fail("Base64 length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t pad = 0;
    // The length is a nonzero multiple of 4 here, so the second-last character exists.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(text.size() / 4 * 3 - pad);

    size_t o = 0;
    for (size_t i = 0; i < text.size(); i += 4) {
        bool lastGroup = i + 4 == text.size();
        // Padding is allowed only in the final positions of the last group.
        size_t dataChars = lastGroup ? 4 - pad : 4;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            uint8_t c = uint8_t(text[i + k]);
            int8_t d = k < dataChars ? kDecode[c] : (c == '=' ? 0 : -1);
            if (d < 0) {
                std::string shown = (c >= 0x21 && c <= 0x7e) ? std::string(1, char(c)) : "byte " + std::to_string(c);
                return fail("not Base64: '" + shown + "' at offset " + std::to_string(i + k));
            }
            v = v << 6 | uint32_t(d);
        }
        // "TQ==" gives v = 0x4d0000, the single byte 0x4d with nothing below it. "TR==" gives
        // 0x4d1000, whose leftover bits are rejected below.
        out[o++] = uint8_t(v >> 16);
        if (dataChars >= 3) out[o++] = uint8_t(v >> 8);
        if (dataChars == 4) out[o++] = uint8_t(v);
        // Canonical form only: the bits below the last byte must be zero.
        if ((dataChars == 2 && (v & 0xffff)) || (dataChars == 3 && (v & 0xff)))
            return fail("not Base64: non-zero padding bits at offset " + std::to_string(i + dataChars - 1));
    }
    return true;
}

}  // namespace pb
