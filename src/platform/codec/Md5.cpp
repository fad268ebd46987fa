/*
 * Computes MD5 digests through OpenSSL's one-shot call, and builds the hexadecimal text form on
 * top of the raw one.
 */
#include "platform/codec/Md5.h"

#include <openssl/evp.h>

#include <cassert>

namespace pb {

std::array<uint8_t, 16> Md5::Digest(std::span<const uint8_t> bytes) {
    std::array<uint8_t, 16> digest{};
    unsigned int len = 0;
    [[maybe_unused]] int ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_md5(), nullptr);
    assert(ok == 1 && len == 16);
    return digest;
}

std::string Md5::Hex(std::string_view utf8) {
    auto digest = Digest(std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
    static const char kHex[] = "0123456789abcdef";
    std::string out(32, '0');
    for (size_t i = 0; i < 16; ++i) {
        // The high four bits go first, so a byte of 0x3a is written as "3a".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace pb
