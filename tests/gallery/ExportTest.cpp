/*
 * Checks how stage pictures become PNG files, from the pixels up to the print button. A page is
 * doubled in width with its mirror image and written under a name not yet taken, in a folder found
 * through the environment. The button does this for the frame on view, with a worker thread doing
 * the work and a message telling the path; the gallery export writes all stored pictures under
 * plain numbers. File names count stages from 1, while the store counts from 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gallery/GallerySceneFixture.h"
#include "gallery/PrintExport.h"
#include "platform/codec/Png.h"
#include "storage/TempDir.h"

namespace {

using pbtest::ReadFile;
using pbtest::TempDir;
using pbtest::WriteFile;

using pbtest::GallerySceneTest;
namespace fs = std::filesystem;

// A file that does not decode fails the test and names its path, but the caller still goes on with
// the image as Decode left it.
pb::Png::Image ReadPngImage(const std::string& path) {
    pb::Png::Image image;
    std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_TRUE(pb::Png::Decode(bytes, image)) << path;
    return image;
}

// Restores an environment variable when the test ends.
class EnvVar {
  public:
    EnvVar(const char* name, const std::string& value) : name(name) {
        // The old value is copied before setenv, which may overwrite the text getenv points to.
        // The flag tells a variable that was unset from one that was empty, so the destructor can
        // unset it again.
        if (const char* v = std::getenv(name)) old = v, had = true;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    std::string old;
    bool had = false;
};

TEST(PrintExportFiles, TheFramedPictureMirrorsThePageOnItsLeft) {
    pb::Texture2D page(2, 1);
    page.SetPixel(0, 0, {10, 0, 0, 255});
    page.SetPixel(1, 0, {20, 0, 0, 255});
    auto framed = PrintExport::FramedPicture(page);
    ASSERT_EQ(framed->Width(), 4);
    ASSERT_EQ(framed->Height(), 1);
    // The page's 10, 20 is the right half, and its mirror image 20, 10 is the left, so equal
    // columns meet in the middle.
    const int want[] = {20, 10, 10, 20};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(framed->GetPixel(x, 0).r, want[x]) << x;
}

TEST(PrintExportFiles, ANewPrintNeverReplacesAnExistingFile) {
    TempDir dir;
    std::string folder = dir / "Print Book";  // made on the way
    pb::Texture2D image(3, 2, {1, 2, 3, 255});
    std::string first = PrintExport::WriteNewPng(folder, "Stage 1", image);
    EXPECT_EQ(first, folder + "/Stage 1.png");
    // With the second name taken by another file, the next print has to go on to (3).
    WriteFile(folder + "/Stage 1 (2).png", {'k', 'e', 'e', 'p'});
    std::string second = PrintExport::WriteNewPng(folder, "Stage 1", image);
    EXPECT_EQ(second, folder + "/Stage 1 (3).png");
    EXPECT_EQ(ReadFile(folder + "/Stage 1 (2).png"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadPngImage(second).width, 3);
}

TEST(PrintExportFiles, ThePrintFolderIsInThePicturesFolder) {
    TempDir home;
    EnvVar h("HOME", home.path);
    // Keeps the lookup away from the real user's user-dirs.dirs file.
    EnvVar config("XDG_CONFIG_HOME", home / "config");
    {
        EnvVar pictures("XDG_PICTURES_DIR", "/srv/pics");
        EXPECT_EQ(PrintExport::PrintFolder(), "/srv/pics/Print Book");
    }
    unsetenv("XDG_PICTURES_DIR");
    // Neither the variable nor a user-dirs.dirs file exists yet, so the folder falls back to
    // Pictures under HOME.
    EXPECT_EQ(PrintExport::PrintFolder(), home.path + "/Pictures/Print Book");
    fs::create_directories(home / "config");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // PrintFolder reads it.
    std::ofstream(home / "config/user-dirs.dirs") << "# made by xdg-user-dirs-update\n"
                                                  << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(PrintExport::PrintFolder(), home.path + "/Bilder/Print Book");
}

class ExportButton : public GallerySceneTest {};

TEST_F(ExportButton, IsHiddenOnAFrameWithoutAPictureAndSavesTheFrameOnView) {
    TempDir pictures;
    EnvVar env("XDG_PICTURES_DIR", pictures.path);
    StoreProgress(2);
    Launch();
    OpenClaim(10);
    Claim();
    EXPECT_FALSE(Shown("BtnPrint")) << "the newest frame has no picture yet";
    Click("BtnPrev");
    EXPECT_TRUE(Shown("BtnPrint"));
    Frames(FramesFor(0.7));
    Click("BtnPrint");
    // The worker runs in real time, so a fixed number of frames could end before the file is
    // written.
    ASSERT_TRUE(FramesUntilWorkerDone([&] { return Shown("PrintMessage"); }));
    std::string path = pictures.path + "/Print Book/Print Book - Stage 2.png";
    auto* text = Object("PrintMessage")->transform()->GetChild(0)->gameObject()->GetComponent<pb::Text>();
    EXPECT_EQ(text->text, "Saved to " + path);
    pb::Png::Image image = ReadPngImage(path);
    EXPECT_EQ(image.width, 32);  // the stored 16 x 24 picture, twice
    EXPECT_EQ(image.height, 24);
    // Stage 2 by name is picture 1 in the store, whose red is 40 * 1.
    EXPECT_EQ(image.rgba[0], 40) << "stage 2's own picture";
    Frames(FramesFor(3.1));
    EXPECT_FALSE(Shown("PrintMessage"));

    // A second print of the same stage goes beside the first.
    Click("BtnPrint");
    ASSERT_TRUE(FramesUntilWorkerDone([&] { return Shown("PrintMessage"); }));
    EXPECT_TRUE(fs::exists(pictures.path + "/Print Book/Print Book - Stage 2 (2).png"));
}

TEST_F(ExportButton, TheGalleryExportWritesEveryStoredPictureByItsStageNumber) {
    TempDir out;
    StoreProgress(3);
    // The newest stage finished but not yet moved past has a picture too.
    pb::RenderTexture newest(16, 24, {200, 0, 0, 255});
    ASSERT_TRUE(BexoUtil::SaveUserCustomTexture(newest, 3));
    // The stored stage number is still 3, yet the picture just saved under index 3 counts too and
    // becomes 4.png. The scene is never launched here: the export works from the store alone.
    EXPECT_EQ(PrintExport::ExportGallery(out.path), 4);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(ReadPngImage(out / (std::to_string(n) + ".png")).width, 32) << n;
    EXPECT_EQ(ReadPngImage(out / "4.png").rgba[0], 200);
}

}  // namespace
