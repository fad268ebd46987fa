#pragma once
#include <future>
#include <string>

#include "platform/engine/Component.h"
#include "platform/render/Texture.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

// Saves the picture on view as its frame shows it (the mirrored half left of the painted one) as
// a PNG the player keeps, outside the game's own storage.
class PrintExport : public pb::Component {
  public:
    pb::GameObject* messageBox = nullptr;  // shows where the print went, for a few seconds
    pb::Text* messageText = nullptr;
    float messageSeconds = 3;

    // Bound to the export button: the frame on view, written off the main thread.
    void OnClickExport();
    bool Busy() const { return writing.valid(); }

    // The picture as its frame shows it: twice as wide, the left half mirrored.
    static std::shared_ptr<pb::Texture2D> FramedPicture(const pb::Texture2D& picture);
    // $XDG_PICTURES_DIR/Print Book, else the user's Pictures folder named in user-dirs.dirs,
    // else ~/Pictures/Print Book.
    static std::string PrintFolder();
    // Writes a new file "<baseName>.png" in folder (made if missing), or "<baseName> (2).png" and so
    // on when that name is taken: an existing file is never touched. The path, or empty on failure.
    static std::string WriteNewPng(const std::string& folder, const std::string& baseName,
                                   const pb::Texture2D& image);
    // Every stored picture as its frame shows it, "<stage number>.png" in folder (an earlier
    // export of the same stage is replaced whole). The number written, or -1 when folder cannot be made.
    static int ExportGallery(const std::string& folder);

  protected:
    void Update() override;

  private:
    void ShowMessage(const std::string& text);

    std::future<std::string> writing;
    pb::Sequence messageSeq;
};
