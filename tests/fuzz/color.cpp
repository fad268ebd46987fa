// The MS-NRBF reader and the stored color: any bytes, raw or as the Base64 text a store would hold,
// read as exactly one color or are refused; what is accepted writes back to the same floats.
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
        // The reader takes any consistent object ids; the writer's own form reads back the same floats.
        std::vector<uint8_t> written = pb::Nrbf::WriteSingles(kShape, values);
        std::vector<float> again;
        FUZZ_CHECK(pb::Nrbf::ReadSingles(written, kShape, again, &error));
        FUZZ_CHECK(again.size() == 3 && std::memcmp(again.data(), values.data(), 3 * sizeof(float)) == 0);
    } else {
        FUZZ_CHECK(!error.empty());
    }

    std::string text = pb::Base64::Encode(bytes);
    pb::Color c = BexoUtil::DeserializeColor(text, "fuzz");
    FUZZ_CHECK(c.a == 1);
    if (read) {
        FUZZ_CHECK(std::memcmp(&c.r, &values[0], 4) == 0 || (std::isnan(c.r) && std::isnan(values[0])));
        pb::Color back = BexoUtil::DeserializeColor(BexoUtil::SerializeColor(c), "fuzz");
        FUZZ_CHECK(std::memcmp(&back, &c, sizeof c) == 0 || std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b));
    } else if (size > 0) {
        FUZZ_CHECK(c.r == 0 && c.g == 0 && c.b == 0);  // a malformed color reads as opaque black
    }
    // The text itself, as a damaged store could hand it over.
    pb::Color raw = BexoUtil::DeserializeColor(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(raw.a == 1);
    return 0;
}
