/*
 * Converts pictures and colors to and from the texts kept in the secure store. A picture goes from
 * render texture to read-back, PNG and Base64, and a load runs the same steps backwards.
 * SaveUserCustomTexture leaves the encoding and the write to PictureSaveQueue, so the loads of
 * stage pictures ask that queue before the store; otherwise they would return the picture from
 * before the save. Reading and decoding are separate steps, which lets callers decode on other
 * threads while the queue lookup stays on the main thread. Colors travel as three floats in an
 * NRBF record, also in Base64.
 */
#include "gallery/storage/BexoUtil.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <thread>

#include "gallery/storage/PictureSaveQueue.h"
#include "platform/codec/Base64.h"
#include "platform/codec/Nrbf.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/Storage.h"

namespace {

// Writing and reading a color both pass this one shape, so a change here affects colors already
// stored. The member order is also the order of the float values: r, g, b.
const pb::Nrbf::SingleClass& ColorStructShape() {
    static const pb::Nrbf::SingleClass shape{
        "GameCodeLibrary, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
        "BexoUtil+ColorStruct",
        {"r", "g", "b"},
    };
    return shape;
}

pb::TexturePtr BlankPicture() {
    return std::make_shared<pb::Texture2D>(1, 1, pb::Color32{255, 255, 255, 255});
}

// Decodes a stored picture text; on failure returns null and says why.
pb::TexturePtr DecodePicture(std::string_view text, std::string& why) {
    if (text.empty()) {
        why = "no stored picture";
        return nullptr;
    }
    std::vector<uint8_t> png;
    std::string error;
    if (!pb::Base64::Decode(text, png, &error)) {
        why = "stored picture is not Base64 (" + error + ")";
        return nullptr;
    }
    pb::Png::Image image;
    if (!pb::Png::Decode(png, image, &error)) {
        why = "stored picture is not a PNG (" + error + ")";
        return nullptr;
    }
    return pb::Texture2D::FromPixels(image.width, image.height, std::move(image.rgba));
}

// Passes a good texture through; why is used only for a null one. LoadUserCustomTextures calls it
// after its workers have ended, so the warnings come from the calling thread in index order.
pb::TexturePtr PictureOrBlank(pb::TexturePtr texture, const std::string& why, int idx) {
    if (texture) return texture;
    pb::Log::Warning("BexoUtil: \"" + BexoUtil::CustomTextureKey(idx) + "\": " + why +
                     "; using a blank picture");
    return BlankPicture();
}

// The read-back of a picture to save; null (logged, naming key) when it is not a render texture.
std::shared_ptr<pb::Texture2D> ReadBackForSave(const pb::Texture2D& tex, const std::string& key,
                                               const char* operation) {
    // The static_cast below relies on this check: ReadBack is called through RenderTexture, and a
    // plain texture must not get that far.
    if (!tex.IsRenderTexture()) {
        pb::Log::Error(std::string("BexoUtil: ") + operation + " needs a render texture; \"" + key +
                       "\" not saved");
        return nullptr;
    }
    return static_cast<const pb::RenderTexture&>(tex).ReadBack();
}

// The stored text of a picture (Base64 of a PNG of its read-back), or empty (logged, naming key).
std::string EncodePicture(const pb::Texture2D& tex, const std::string& key, const char* operation) {
    auto temp = ReadBackForSave(tex, key, operation);
    if (!temp) return {};
    std::vector<uint8_t> png = pb::Png::Encode(temp->Pixels(), temp->Width(), temp->Height());
    if (png.empty()) {
        pb::Log::Error("BexoUtil: cannot encode the picture as PNG; \"" + key + "\" not saved");
        return {};
    }
    return pb::Base64::Encode(png);
}

}  // namespace

// True means queued, not stored: an encoding or a store write that fails later is logged, but this
// caller does not hear of it.
bool BexoUtil::SaveUserCustomTexture(const pb::Texture2D& _tex, int idx) {
    assert(idx >= 0);
    auto temp = ReadBackForSave(_tex, CustomTextureKey(idx), "SaveUserCustomTexture");
    if (!temp) return false;
    PictureSaveQueue::Get().Enqueue(idx, std::move(temp));
    return true;
}

bool BexoUtil::SaveUserCustomTextureNow(const pb::Texture2D& _tex, int idx) {
    assert(idx >= 0);
    const std::string key = CustomTextureKey(idx);
    // An earlier queued save of this stage must not land after this one.
    FlushPictureSaves();
    std::string text = EncodePicture(_tex, key, "SaveUserCustomTexture");
    // An empty text marks a failed encoding and must not reach the store, where it would replace
    // the earlier picture.
    return !text.empty() && pb::SecurePrefs::SetString(key, text);
}

// The page is encoded before the batch opens, so a failed encoding leaves the kept page and its
// stage untouched. The batch keeps a page from being stored with the stage number of another.
bool BexoUtil::SaveDrawingPage(const pb::Texture2D& page, int stage) {
    std::string text = EncodePicture(page, kDrawingPageKey, "SaveDrawingPage");
    if (text.empty()) return false;
    pb::StoreBatch batch;
    pb::SecurePrefs::SetString(kDrawingPageKey, text);
    pb::SecurePrefs::SetInt(kDrawingPageStageKey, stage);
    return batch.Commit();
}

pb::TexturePtr BexoUtil::LoadDrawingPage(int& stage) {
    // Set first, so that both early returns below hand back -1 along with null.
    stage = -1;
    if (!pb::SecurePrefs::HasKey(kDrawingPageKey)) return nullptr;
    std::string why;
    pb::TexturePtr page = DecodePicture(pb::SecurePrefs::GetString(kDrawingPageKey, ""), why);
    if (!page) {
        pb::Log::Warning(std::string("BexoUtil: \"") + kDrawingPageKey + "\": " + why + "; not restored");
        return nullptr;
    }
    stage = pb::SecurePrefs::GetInt(kDrawingPageStageKey, -1);
    return page;
}

void BexoUtil::DeleteDrawingPage() {
    // One batch for both keys, so that the page and its stage number go together.
    pb::StoreBatch batch;
    pb::SecurePrefs::DeleteKey(kDrawingPageKey);
    pb::SecurePrefs::DeleteKey(kDrawingPageStageKey);
    batch.Commit();
}

void BexoUtil::FlushPictureSaves() {
    PictureSaveQueue::Get().Flush();
}

bool BexoUtil::IsPictureSavePending(int idx) {
    return PictureSaveQueue::Get().Pending(idx) != nullptr;
}

bool BexoUtil::SaveUserCustomTexture(const pb::TexturePtr& _tex, int idx) {
    if (!_tex) {
        pb::Log::Error("BexoUtil: SaveUserCustomTexture without a texture; \"" + CustomTextureKey(idx) +
                       "\" not saved");
        return false;
    }
    return SaveUserCustomTexture(*_tex, idx);
}

namespace {
// A picture still on its way to the store, as a texture of its own.
pb::TexturePtr PendingPicture(int idx) {
    auto pending = PictureSaveQueue::Get().Pending(idx);
    if (!pending) return nullptr;
    // The queued pixels are shared with the encoding worker and are const; the copy gives the
    // caller a texture it may change without altering what gets stored.
    const uint8_t* p = pending->Pixels();
    return pb::Texture2D::FromPixels(pending->Width(), pending->Height(),
                                     std::vector<uint8_t>(p, p + pending->ByteSize()));
}
}  // namespace

pb::TexturePtr BexoUtil::LoadUserCustomTexture(int idx) {
    return DecodeUserCustomTexture(ReadUserCustomTexture(idx));
}

BexoUtil::StoredPicture BexoUtil::ReadUserCustomTexture(int idx) {
    StoredPicture stored;
    stored.idx = idx;
    // The queue comes first: when stage 4 is saved and loaded again within a frame, the store
    // still has its earlier picture or none.
    if (!(stored.pending = PendingPicture(idx))) stored.text = pb::SecurePrefs::GetString(CustomTextureKey(idx), "");
    return stored;
}

// Leaves text empty when nothing is pending, so ReadWith must fill it before the decode; otherwise
// the decode would give a blank picture.
BexoUtil::StoredPicture BexoUtil::PrepareUserCustomTexture(int idx) {
    StoredPicture stored;
    stored.idx = idx;
    stored.pending = PendingPicture(idx);
    return stored;
}

bool BexoUtil::ReadWith(pb::SecureReader& reader, StoredPicture& stored) {
    // A pending picture is newer than the stored text, so the reader is not asked.
    if (stored.pending) return true;
    auto text = reader.GetString(CustomTextureKey(stored.idx));
    if (!text) return false;
    stored.text = std::move(*text);
    return true;
}

pb::TexturePtr BexoUtil::DecodeUserCustomTexture(const StoredPicture& stored) {
    // Hands out the texture held in stored itself, not another copy: decoding the same
    // StoredPicture twice gives the same texture.
    if (stored.pending) return stored.pending;
    std::string why;
    pb::TexturePtr texture = DecodePicture(stored.text, why);
    return PictureOrBlank(std::move(texture), why, stored.idx);
}

std::vector<pb::TexturePtr> BexoUtil::LoadUserCustomTextures(int count) {
    return LoadUserCustomTextures(count, 0);
}

std::vector<pb::TexturePtr> BexoUtil::LoadUserCustomTextures(int count, int first) {
    // A negative count gives an empty result. With count 5 and first 7, first becomes 5, nothing
    // is decoded, and five null entries come back.
    count = std::max(count, 0);
    first = std::clamp(first, 0, count);
    // The store is read on this thread; only the decoding is spread over workers.
    std::vector<std::string> texts(count);
    std::vector<pb::TexturePtr> pending(count);
    for (int i = first; i < count; ++i)
        if (!(pending[i] = PendingPicture(i))) texts[i] = pb::SecurePrefs::GetString(CustomTextureKey(i), "");

    std::vector<pb::TexturePtr> textures(count);
    std::vector<std::string> whys(count);
    // The shared counter hands out each index once, so the threads write to different elements and
    // need no lock. With first 2 and count 5 they draw 2, 3 and 4; a thread that draws 5 or more
    // stops.
    std::atomic<int> next{first};
    auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < count;) {
            // A pending picture left its text empty, so this returns null at once and the last
            // loop puts the pending texture in.
            textures[i] = DecodePicture(texts[i], whys[i]);
            // The swap frees the text as soon as it is decoded, where clear could keep its memory
            // until the function returns.
            std::string().swap(texts[i]);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    // No more threads than pictures: 3 pictures on 8 cores use 3, two new ones and the calling
    // thread.
    threads = std::min(threads, count - first);
    {
        // Each jthread joins when this block ends, so the loop after it reads finished results.
        // Moving the vector out of the block would let that loop run beside the workers.
        std::vector<std::jthread> workers;
        for (int t = 1; t < threads; ++t) workers.emplace_back(work);
        work();
    }
    for (int i = first; i < count; ++i)
        textures[i] = pending[i] ? pending[i] : PictureOrBlank(std::move(textures[i]), whys[i], i);
    return textures;
}

std::string BexoUtil::SerializeColor(pb::Color _color) {
    return SerializeObjToString(ColorStruct{_color.r, _color.g, _color.b});
}

pb::Color BexoUtil::DeserializeColor(std::string_view _text, std::string_view source) {
    std::string error;
    ColorStruct c = DeserializeStringSerializedToObj<ColorStruct>(_text, &error);
    // An empty error means success, also for the empty text, which gives zeros and so black
    // without a warning.
    if (!error.empty()) {
        std::string from = source.empty() ? "" : " \"" + std::string(source) + "\"";
        pb::Log::Warning("BexoUtil: stored color" + from + " is malformed (" + error +
                         "); using opaque black");
        return {0, 0, 0, 1};
    }
    return {c.r, c.g, c.b, 1};
}

std::string BexoUtil::SerializeObjToString(const ColorStruct& obj) {
    const float values[3] = {obj.r, obj.g, obj.b};
    return pb::Base64::Encode(pb::Nrbf::WriteSingles(ColorStructShape(), values));
}

template <>
BexoUtil::ColorStruct BexoUtil::DeserializeStringSerializedToObj<BexoUtil::ColorStruct>(
    std::string_view xmlText, std::string* error) {
    // Cleared at the start, because callers take an error that is not empty as failure and may
    // pass in a used string.
    if (error) error->clear();
    if (xmlText.empty()) return {};
    std::vector<uint8_t> bytes;
    std::string why;
    if (!pb::Base64::Decode(xmlText, bytes, &why)) {
        if (error) *error = why;
        return {};
    }
    std::vector<float> values;
    if (!pb::Nrbf::ReadSingles(bytes, ColorStructShape(), values, &why)) {
        if (error) *error = why;
        return {};
    }
    // Reached only after ReadSingles has accepted the bytes against the three-member shape, which
    // is why values is indexed without a size check.
    return {values[0], values[1], values[2]};
}

pb::Color BexoUtil::ModifyAlphaValue(pb::Color refColor, float toAlphaValue) {
    refColor.a = toAlphaValue;
    return refColor;
}

glm::vec3 BexoUtil::ModifyVector3(glm::vec3 inputVec, int modifyValue, float plus) {
    // The range test guards the index into the vector. With modifyValue 1 and plus -10, (0, 30, 0)
    // becomes (0, 20, 0) in the returned copy.
    if (modifyValue >= 0 && modifyValue <= 2) inputVec[modifyValue] += plus;
    return inputVec;
}
