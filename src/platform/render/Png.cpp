/*
 * Converts between PNG files and RGBA textures. Writing encodes the whole picture in memory before
 * opening the file, so a failed encode leaves an existing file untouched; reading loads all bytes
 * before decoding them.
 */
#include "platform/render/Png.h"

#include <spng.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/codec/Png.h"
#include "platform/engine/Log.h"

namespace pb {

bool WritePngFile(const std::string& path, const Texture2D& image) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) return false;
    // Must be set before encoding, or there is no buffer for spng_get_png_buffer() to hand over.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.Width());
    ihdr.height = uint32_t(image.Height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    int err =
        spng_encode_image(ctx.get(), image.Pixels(), image.ByteSize(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (err) {
        Log::Error("png: cannot encode " + path + ": " + spng_strerror(err));
        return false;
    }
    size_t size = 0;
    // libspng passes ownership of this malloc'd buffer to the caller, hence free as the deleter.
    std::unique_ptr<void, decltype(&free)> buffer(spng_get_png_buffer(ctx.get(), &size, &err), free);
    if (!buffer) {
        Log::Error("png: cannot encode " + path + ": " + spng_strerror(err));
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(buffer.get(), 1, size, f) == size;
    // fclose() flushes the last buffered bytes, so a full disk may show only here. It comes before
    // ok in the test so that the file is closed even after a short write.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) Log::Error("png: cannot write " + path);
    return ok;
}

TexturePtr ReadPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Png::Image image;
    std::string error;
    if (!Png::Decode(bytes, image, &error)) {
        Log::Error("cannot decode " + path + ": " + error);
        return nullptr;
    }
    return Texture2D::FromPixels(image.width, image.height, std::move(image.rgba));
}

}  // namespace pb
