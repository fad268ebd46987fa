// The MS-NRBF reader and the stored color: any bytes, raw or as the Base64 text a store would hold,
// read as exactly one color or are refused; what is accepted writes back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Nrbf.h"
#include "platform/engine/Log.h"

namespace {
const pb::Nrbf::SingleClass kShape{"GameCodeLibrary, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
                                   "BexoUtil+ColorStruct",
                                   {"r", "g", "b"}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    std::span<const uint8_t> bytes(data, size);
    std::vector<float> values;
    std::string error;
    bool read = pb::Nrbf::ReadSingles(bytes, kShape, values, &error);
    if (read) {
        FUZZ_CHECK(values.size() == 3);
        FUZZ_CHECK(pb::Nrbf::WriteSingles(kShape, values) == std::vector<uint8_t>(data, data + size));
    } else {
        FUZZ_CHECK(!error.empty());
    }

    std::string text = pb::Base64::Encode(bytes);
    pb::Color c = BexoUtil::DeserializeColor(text, "fuzz");
    FUZZ_CHECK(c.a == 1);
    if (read) {
        FUZZ_CHECK(std::memcmp(&c.r, &values[0], 4) == 0 || (std::isnan(c.r) && std::isnan(values[0])));
        FUZZ_CHECK(BexoUtil::SerializeColor(c) == text || std::isnan(c.r) || std::isnan(c.g) ||
                   std::isnan(c.b));
    } else if (size > 0) {
        FUZZ_CHECK(c.r == 0 && c.g == 0 && c.b == 0);  // a malformed color reads as opaque black
    }
    // The text itself, as a damaged store could hand it over.
    pb::Color raw = BexoUtil::DeserializeColor(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(raw.a == 1);
    return 0;
}
