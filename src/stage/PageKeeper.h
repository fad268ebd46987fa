#pragma once
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Texture.h"

class ReflectPrinter;

// Keeps the page being painted across a restart: on pause and on quit it stores the drawing page
// of the stage in play; the next launch on that stage paints it back onto the page. Storing the
// stage's finished picture ends it: call PictureStored() right after BexoUtil.SaveUserCustomTexture.
class PageKeeper : public pb::Component {
  public:
    static inline PageKeeper* instance = nullptr;

    ReflectPrinter* book = nullptr;

    // The stage's picture is stored: its page is no longer in progress, and is not kept again.
    static void PictureStored();
    // Stores the page in progress now, if there is one.
    void Keep();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    std::shared_ptr<pb::RenderTexture> Page() const;
    void Restore();

    std::weak_ptr<pb::Texture2D> finished;  // the page of the attempt whose picture is stored
};
