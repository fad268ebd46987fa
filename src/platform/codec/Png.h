#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pb {

// 8-bit RGBA pictures to and from PNG files.
class Png {
public:
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the top
    };

    struct EncodeOptions {
        // Worker threads for deflate; 0 picks from the hardware, 1 encodes on the calling thread only.
        int threads = 0;
        // Rows are split into segments of at least this much raw data: below it a thread costs
        // more than it saves.
        size_t minSegmentBytes = 192 * 1024;
    };

    // Encodes rgba (width * height * 4 bytes) as an RGBA8 PNG. Empty on failure.
    static std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height, const EncodeOptions& options);
    static std::vector<uint8_t> Encode(const uint8_t* rgba, int width, int height) {
        return Encode(rgba, width, height, EncodeOptions{});
    }

    // Decodes any valid PNG to RGBA8. On failure returns false, leaves out empty and says why in error.
    static bool Decode(std::span<const uint8_t> png, Image& out, std::string* error = nullptr);

    // Largest picture Decode accepts, so a damaged header cannot ask for gigabytes.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(4096) * 4096;
};

}  // namespace pb
