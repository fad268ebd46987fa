#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pb {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

// An integer rectangle in texel coordinates; empty when width or height is 0.
struct TexRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TexRect&) const = default;
};

// CPU-side RGBA8 pixels, row 0 at the top. The renderer uploads only the changed rectangle.
class Texture2D {
public:
    Texture2D(int width, int height, Color32 fill = {255, 255, 255, 255});
    // A texture that takes the pixels as given (no fill, no copy); rgba must hold width * height * 4 bytes.
    static std::shared_ptr<Texture2D> FromPixels(int width, int height, std::vector<uint8_t> rgba);
    virtual ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    std::string name;
    // Sampling, read when first uploaded: tile instead of clamping; mipmaps for textures seen
    // small (wood grain far away). Pictures that change often keep neither.
    bool repeat = false;
    bool mipmaps = false;

    uint8_t* Pixels() { return pixels.data(); }
    const uint8_t* Pixels() const { return pixels.data(); }
    size_t ByteSize() const { return pixels.size(); }

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);  // marks the texel changed
    void Fill(Color32 c);                    // marks everything changed
    // Replaces every pixel; the data must hold Width() * Height() * 4 bytes.
    void SetPixels(const uint8_t* rgba);
    // Exchanges the pixel buffer with one of the same size (no copy): frame producers hand
    // over finished frames this way and get the old buffer back to fill.
    void SwapPixels(std::vector<uint8_t>& rgba);

    // Changed-rectangle bookkeeping for uploads.
    void MarkChanged(TexRect r);
    void MarkAllChanged() { MarkChanged({0, 0, width, height}); }
    const TexRect& ChangedRect() const { return changed; }
    TexRect TakeChangedRect();  // returns and clears the mark

    virtual bool IsRenderTexture() const { return false; }

    // Renderer-private upload slot (a GL texture name); 0 until first uploaded. The renderer
    // sets the release hook so that a texture with an upload frees it when destroyed.
    uint32_t gpuHandle = 0;
    static inline void (*gpuRelease)(Texture2D*) = nullptr;

protected:
    struct AdoptTag {};
    Texture2D(AdoptTag, int width, int height, std::vector<uint8_t> rgba);

    int width;
    int height;
    std::vector<uint8_t> pixels;
    TexRect changed;
};

// A texture the painter draws into and that can be read back.
class RenderTexture : public Texture2D {
public:
    using Texture2D::Texture2D;
    bool IsRenderTexture() const override { return true; }
    // The read-back: a copy of the pixels as an ordinary texture.
    std::shared_ptr<Texture2D> ReadBack() const;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace pb
