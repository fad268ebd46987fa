#pragma once
#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Texture.h"

namespace pb {
class SecureReader;
}

// Static helpers: the stored pictures of finished stages and the stored colors of the palette, both
// kept as text in the secure preference store, and two small value operations.
class BexoUtil {
public:
    // A bought color as it is stored: red, green and blue, no alpha.
    struct ColorStruct {
        float r = 0;
        float g = 0;
        float b = 0;
        bool operator==(const ColorStruct&) const = default;
    };

    // Stores the picture under "custom" + idx as Base64 of a PNG, replacing an earlier one. The pixels
    // are taken at the call; the encoding runs on a worker and the store write follows in a later
    // frame, in call order (PictureSaveQueue). Loads see the picture at once. Only a render texture
    // can be saved; anything else fails before anything is stored (logged). False when nothing will
    // be stored; the earlier picture of that stage then stays.
    static bool SaveUserCustomTexture(const pb::Texture2D& _tex, int idx);
    static bool SaveUserCustomTexture(const pb::TexturePtr& _tex, int idx);
    // The same, stored before it returns (tools, crash tests).
    static bool SaveUserCustomTextureNow(const pb::Texture2D& _tex, int idx);
    // Waits for every queued picture and stores it.
    static void FlushPictureSaves();
    static bool IsPictureSavePending(int idx);
    // The picture stored under "custom" + idx as a new texture. A missing or unreadable picture gives
    // a blank 1 x 1 white texture and one log line naming the key.
    static pb::TexturePtr LoadUserCustomTexture(int idx);
    // The pictures of stages 0 to count - 1, decoded on worker threads; same results as calling
    // LoadUserCustomTexture for each index in turn.
    static std::vector<pb::TexturePtr> LoadUserCustomTextures(int count);
    // The same for stages first to count - 1 only; the entries before first stay null.
    static std::vector<pb::TexturePtr> LoadUserCustomTextures(int count, int first);
    // LoadUserCustomTexture in two halves, to decode off the main thread: the read of the store (main
    // thread), then the decode (any thread).
    struct StoredPicture {
        int idx = 0;
        std::string text;        // the stored text
        pb::TexturePtr pending;  // or the picture still on its way to the store
    };
    static StoredPicture ReadUserCustomTexture(int idx);
    // The same with the store's read left to a reader on another thread (ReadWith there): only
    // whether the picture is still on its way to the store is looked up here, on the main thread.
    static StoredPicture PrepareUserCustomTexture(int idx);
    // On any thread; false when the reader could not give the text (absent, or damaged): read it
    // on the main thread then, which says why.
    static bool ReadWith(pb::SecureReader& reader, StoredPicture& stored);
    static pb::TexturePtr DecodeUserCustomTexture(const StoredPicture& stored);
    static std::string CustomTextureKey(int idx) { return "custom" + std::to_string(idx); }

    // The page being painted, kept across a restart in the same format as the stored pictures:
    // under "DRAWING_PAGE", with its stage under "DRAWING_PAGE_STAGE", both written together.
    static constexpr const char* kDrawingPageKey = "DRAWING_PAGE";
    static constexpr const char* kDrawingPageStageKey = "DRAWING_PAGE_STAGE";
    static bool SaveDrawingPage(const pb::Texture2D& page, int stage);
    // The kept page and its stage, or null (and stage -1) when none is kept or it cannot be read
    // (logged once).
    static pb::TexturePtr LoadDrawingPage(int& stage);
    static void DeleteDrawingPage();

    static std::string SerializeColor(pb::Color _color);
    // The stored color with alpha 1; the empty text is opaque black. A malformed text also reads as
    // opaque black and logs one line, naming `source` (the key it came from) when given.
    static pb::Color DeserializeColor(std::string_view _text, std::string_view source = {});

    static std::string SerializeObjToString(const ColorStruct& obj);
    // The object stored in xmlText (Base64 of its MS-NRBF stream): T's default for the empty text,
    // and T's default with the reason in error for a text that does not hold exactly one T.
    template <typename T>
    static T DeserializeStringSerializedToObj(std::string_view xmlText, std::string* error = nullptr);

    static pb::Color ModifyAlphaValue(pb::Color refColor, float toAlphaValue);
    // Adds plus to x, y or z for modifyValue 0, 1 or 2; any other modifyValue leaves the vector as is.
    static glm::vec3 ModifyVector3(glm::vec3 inputVec, int modifyValue, float plus);
};

template <>
BexoUtil::ColorStruct BexoUtil::DeserializeStringSerializedToObj<BexoUtil::ColorStruct>(
    std::string_view xmlText, std::string* error);
