// The stored picture's way back: a stored text (the input, or the Base64 of the input as PNG
// bytes) is read from the secure store, decoded from Base64 and from PNG into a texture. Whatever the
// bytes, the load gives a texture of a sane size; a PNG that decodes encodes and decodes to the same
// pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "gallery/storage/BexoUtil.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = [] {
        QuietLog();
        pb::Storage::OpenInMemory();
        return true;
    }();
    (void)opened;
    if (size == 0) return 0;
    // The first byte picks the form: odd, the rest is the PNG file; even, the rest is the stored text.
    bool asPng = data[0] & 1;
    std::span<const uint8_t> rest(data + 1, size - 1);
    std::string stored = asPng ? pb::Base64::Encode(rest) : std::string(rest.begin(), rest.end());
    pb::SecurePrefs::SetString(BexoUtil::CustomTextureKey(3), stored);

    pb::TexturePtr t = BexoUtil::LoadUserCustomTexture(3);
    FUZZ_CHECK(t && t->Width() >= 1 && t->Height() >= 1);
    FUZZ_CHECK(t->Width() <= pb::Png::kMaxSide && t->Height() <= pb::Png::kMaxSide);
    FUZZ_CHECK(int64_t(t->Width()) * t->Height() <= pb::Png::kMaxPixels);

    if (asPng) {
        pb::Png::Image image;
        std::string error;
        if (pb::Png::Decode(rest, image, &error)) {
            FUZZ_CHECK(t->Width() == image.width && t->Height() == image.height);
            FUZZ_CHECK(image.rgba.size() == size_t(image.width) * image.height * 4);
            if (image.rgba.size() <= 64 * 1024) {
                pb::Png::EncodeOptions one;
                one.threads = 1;
                std::vector<uint8_t> png = pb::Png::Encode(image.rgba.data(), image.width, image.height, one);
                pb::Png::Image back;
                FUZZ_CHECK(pb::Png::Decode(png, back));
                FUZZ_CHECK(back.rgba == image.rgba);
            }
        } else {
            FUZZ_CHECK(!error.empty() && image.rgba.empty());
        }
    }
    return 0;
}
