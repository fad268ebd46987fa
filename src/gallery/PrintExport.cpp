/*
 * Turns gallery pictures into PNG files in a folder outside the game's storage, by two routes.
 * OnClickExport copies the framed pixels on the calling thread and starts a worker that runs
 * WriteNewPng; Update collects the path in a later frame and shows a message. The future `writing`
 * links the two and also holds off a second click until its result is taken. ExportGallery works
 * stage by stage on the calling thread, carries on after a stage that cannot be written, and
 * replaces the file of the same stage where the first route picks a new name.
 */
#include "gallery/PrintExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "gallery/DisplayFrame.h"
#include "gallery/DisplayFrameManager.h"
#include "gallery/storage/BexoUtil.h"
#include "painting/SoundManager.h"
#include "platform/codec/Png.h"
#include "platform/engine/Log.h"
#include "platform/prefs/Prefs.h"
#include "stage/StageManager.h"

namespace fs = std::filesystem;

namespace {

// An unset and an empty HOME both give ".", so paths built on it then lie under the working
// directory.
std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// The XDG_PICTURES_DIR line of user-dirs.dirs, with $HOME expanded; empty when there is none.
std::string PicturesFromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && config[0] == '/' ? config : Home() + "/.config";
    std::ifstream in(base + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The prefix test comes first: an empty line fails it, so back() is not called on an empty
        // string.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string v = line.substr(key.size(), line.size() - key.size() - 1);
        // "$HOME" is five characters: with HOME set to /home/me, "$HOME/Images" becomes
        // "/home/me/Images".
        if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
        // A value that is still relative counts as none, and PrintFolder then falls back to
        // ~/Pictures.
        return v.empty() || v[0] != '/' ? "" : v;
    }
    return "";
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop resumes at done; an interrupted call is
    // simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::vector<uint8_t> EncodePng(const pb::Texture2D& image) {
    return pb::Png::Encode(image.Pixels(), image.Width(), image.Height());
}

}  // namespace

std::shared_ptr<pb::Texture2D> PrintExport::FramedPicture(const pb::Texture2D& picture) {
    const int w = picture.Width(), h = picture.Height();
    // Two pictures wide at 4 bytes a pixel: 3 x 2 pixels need 3 * 2 * 2 * 4 = 48 bytes, in rows of
    // w * 8 = 24. Starting from size_t keeps the product out of int range limits.
    std::vector<uint8_t> out(size_t(w) * 2 * h * 4);
    const uint8_t* src = picture.Pixels();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src + size_t(y) * w * 4;
        uint8_t* left = out.data() + size_t(y) * w * 8;
        uint8_t* right = left + size_t(w) * 4;
        std::memcpy(right, row, size_t(w) * 4);
        // Pixels are copied whole, so the channel order survives the mirroring: a row a b c
        // becomes c b a a b c, with the seam between the two a's.
        for (int x = 0; x < w; ++x) std::memcpy(left + size_t(x) * 4, row + size_t(w - 1 - x) * 4, 4);
    }
    return pb::Texture2D::FromPixels(w * 2, h, std::move(out));
}

std::string PrintExport::PrintFolder() {
    const char* xdg = std::getenv("XDG_PICTURES_DIR");
    std::string pictures = xdg && xdg[0] == '/' ? xdg : PicturesFromUserDirs();
    if (pictures.empty()) pictures = Home() + "/Pictures";
    return pictures + "/Print Book";
}

std::string PrintExport::WriteNewPng(const std::string& folder, const std::string& baseName,
                                     const pb::Texture2D& image) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<uint8_t> png = EncodePng(image);
    if (png.empty()) {
        pb::Log::Error("export: cannot encode the picture");
        return "";
    }
    // The first try has no suffix, the second ends in " (2)", and the search gives up after 9999
    // names.
    for (int n = 1; n < 10000; ++n) {
        std::string path = folder + "/" + baseName + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".png";
        // O_EXCL: a file of that name, even one made a moment ago by someone else, is left alone.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            pb::Log::Error("export: cannot create " + path + ": " + std::strerror(errno));
            return "";
        }
        bool ok = WriteAll(fd, png);
        // close stands before && so that the descriptor is released after a failed write too; its
        // own error also counts as a failed save.
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(path.c_str());
            pb::Log::Error("export: cannot write " + path);
            return "";
        }
        return path;
    }
    pb::Log::Error("export: no free file name in " + folder);
    return "";
}

int PrintExport::ExportGallery(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        pb::Log::Error("export: cannot make the folder " + folder);
        return -1;
    }
    // HasKey below asks the store, which does not know a picture that is still queued.
    BexoUtil::FlushPictureSaves();
    // The newest stage may hold a picture too: finished, but no new stage started since.
    int newest = pb::SecurePrefs::GetInt("UserStageNum", 0);
    int written = 0;
    for (int k = 0; k <= newest; ++k) {
        if (!pb::SecurePrefs::HasKey(BexoUtil::CustomTextureKey(k))) continue;
        pb::TexturePtr picture = BexoUtil::LoadUserCustomTexture(k);
        std::vector<uint8_t> png = EncodePng(*FramedPicture(*picture));
        std::string path = folder + "/" + std::to_string(k + 1) + ".png";
        std::string temp = path + ".part";
        // The bytes go to a ".part" file first, so an earlier export stays whole until the rename
        // puts the finished one in its place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        out.close();
        // Tested after close, because buffered bytes may reach the disk only there and fail.
        if (png.empty() || !out) {
            pb::Log::Error("export: cannot write " + path);
            fs::remove(temp, ec);
            continue;
        }
        fs::rename(temp, path, ec);
        if (ec) {
            pb::Log::Error("export: cannot write " + path + ": " + ec.message());
            continue;
        }
        ++written;
    }
    return written;
}

void PrintExport::OnClickExport() {
    if (Busy()) return;  // one print at a time
    DisplayFrameManager* gallery = DisplayFrameManager::instance;
    DisplayFrame* frame = gallery ? gallery->FrameOnView() : nullptr;
    if (!frame || !frame->Picture()) return;
    if (SoundManager::instance) SoundManager::instance->PlaySound("btn");
    // The pixels are copied here; encoding and writing go to a worker.
    std::shared_ptr<pb::Texture2D> framed = FramedPicture(*frame->Picture());
    std::string name = "Print Book - Stage " + std::to_string(StageManager::instance->curStageNum + 1);
    std::string folder = PrintFolder();
    // The lambda owns its copies of the strings and a share of the pixels, so the frame may change
    // its picture meanwhile. Destroying a future from std::async waits for the task, so the
    // component cannot go away before the file is done.
    writing = std::async(std::launch::async, [framed, name, folder] { return WriteNewPng(folder, name, *framed); });
}

void PrintExport::Update() {
    // A wait of zero seconds only polls, so the frame is not held up. The get below leaves the
    // future invalid, which ends Busy.
    if (!writing.valid() || writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    std::string path = writing.get();
    if (path.empty()) {
        ShowMessage("The print could not be saved");
        return;
    }
    pb::Log::Info("export: " + path);
    ShowMessage("Saved to " + path);
}

void PrintExport::ShowMessage(const std::string& text) {
    if (!messageBox || !messageText) return;
    messageText->text = text;
    messageBox->SetActive(true);
    // Without this the timer of an earlier message would hide the new one too soon.
    messageSeq.Kill();
    pb::Ref<pb::GameObject> box(messageBox);
    messageSeq = pb::Tweens::NewSequence().AppendInterval(messageSeconds).SetLink(this).OnComplete([box] {
        if (box) box->SetActive(false);
    });
}
