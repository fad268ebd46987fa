// Strict Base64: whatever decodes encodes back to the very same text, and nothing else decodes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/codec/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    std::string error;
    if (pb::Base64::Decode(text, bytes, &error)) {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(bytes.size() ==
                   size / 4 * 3 - (size && text[size - 1] == '=') - (size > 1 && text[size - 2] == '='));
        FUZZ_CHECK(pb::Base64::Encode(bytes) == text);
    } else {
        FUZZ_CHECK(bytes.empty());
        FUZZ_CHECK(!error.empty());
    }
    // And any bytes go through an encode and back.
    std::vector<uint8_t> again;
    FUZZ_CHECK(pb::Base64::Decode(pb::Base64::Encode(std::span(data, size)), again));
    FUZZ_CHECK(again == std::vector<uint8_t>(data, data + size));
    return 0;
}
