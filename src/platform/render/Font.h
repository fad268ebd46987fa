#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace pb {

enum class TextAlignment { Left, Center, Right };
// Where the text's box sits relative to its origin (3D text) or inside its rectangle (UI).
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Column (0 left .. 1 right) and row (0 bottom .. 1 top) of an anchor.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
inline float AnchorY(TextAnchor a) { return 1.0f - float(int(a) / 3) * 0.5f; }

// Text drawn into a texture: white glyphs whose alpha is their coverage.
struct TextRaster {
    TexturePtr texture;   // none for empty text
    int lineHeight = 0;   // pixels from one line to the next
    int lines = 0;
};

// A TrueType font, opened at each pixel size on first use.
class Font {
public:
    explicit Font(std::string path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return path; }
    // Lines break at '\n' and, if wrapWidth > 0, at spaces so that no line is wider.
    TextRaster Render(const std::string& utf8, int pixelSize, TextAlignment align, int wrapWidth = 0);
    bool IsValid();

    // The bundled fonts; a missing font file logs once and renders nothing.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Bold();

private:
    TTF_Font* At(int pixelSize);

    std::string path;
    std::map<int, TTF_Font*> sizes;
    bool failed = false;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace pb
