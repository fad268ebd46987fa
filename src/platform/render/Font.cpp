/*
 * Renders text into textures through SDL_ttf. Render asks At for the font at the wanted size,
 * draws the wrapped text to a surface and copies only its alpha into a white texture. Handles
 * opened by At stay cached in the Font until its destructor closes them.
 */
#include "platform/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/Assets.h"

namespace pb {

namespace {
bool EnsureTtf() {
    // The static runs once, so a failed start is logged once and not tried again.
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error(std::string("text: cannot start the font engine: ") + TTF_GetError());
        return false;
    }();
    return ok;
}
}  // namespace

Font::Font(std::string path) : path(std::move(path)) {}

Font::~Font() {
    for (auto& [size, f] : sizes)
        if (f) TTF_CloseFont(f);
}

TTF_Font* Font::At(int pixelSize) {
    if (failed || !EnsureTtf()) return nullptr;
    // Sizes outside 4 to 512 share the handle of the nearest limit: 600 opens 512.
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto it = sizes.find(pixelSize);
    if (it != sizes.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        Log::Error("text: cannot open font " + path + ": " + TTF_GetError());
        // One failure ends all further attempts for this font, at other sizes too, so the log is
        // not flooded.
        failed = true;
        return nullptr;
    }
    sizes[pixelSize] = f;
    return f;
}

bool Font::IsValid() {
    return At(16) != nullptr;
}

TextRaster Font::Render(const std::string& utf8, int pixelSize, TextAlignment align, int wrapWidth) {
    TextRaster out;
    TTF_Font* f = At(pixelSize);
    if (!f || utf8.empty()) return out;
    TTF_SetFontWrappedAlign(f, align == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    // A negative width would turn into a huge unsigned one; as 0 it breaks only at newlines.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, uint32_t(std::max(wrapWidth, 0)));
    if (!s) return out;
    // Surfaces have padded rows and their own channel order: convert to RGBA bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return out;
    auto tex = std::make_shared<Texture2D>(rgba->w, rgba->h, Color32{255, 255, 255, 0});
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows advance by pitch, which may exceed width * 4, while the texture's rows are
        // tightly packed.
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        uint8_t* dst = tex->Pixels() + size_t(y) * size_t(rgba->w) * 4;
        for (int x = 0; x < rgba->w; ++x) dst[x * 4 + 3] = src[x * 4 + 3];  // glyphs stay white
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    tex->MarkAllChanged();
    tex->name = "text";
    out.texture = tex;
    out.lineHeight = std::max(1, TTF_FontLineSkip(f));
    // Rounds to the nearest line count: a height of 62 with a line step of 30 gives (62 + 15) / 30
    // = 2.
    out.lines = std::max(1, (tex->Height() + out.lineHeight / 2) / out.lineHeight);
    return out;
}

FontPtr Font::Default() {
    // The path is fixed on the first call, so a later Assets::SetRoot does not move this font.
    static FontPtr f = std::make_shared<Font>(Assets::Path("fonts/Quicksand-Medium.ttf"));
    return f;
}

FontPtr Font::Bold() {
    static FontPtr f = std::make_shared<Font>(Assets::Path("fonts/Quicksand-Bold.ttf"));
    return f;
}

}  // namespace pb
