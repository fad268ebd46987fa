#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/video/VideoPlayer.h"

namespace pb {

// The full-screen layer of a rewarded video: the clip, a countdown to the reward, and a close
// button. It sits on a canvas above every other and takes all input while it is up.
class AdOverlay : public Component {
  public:
    static constexpr int kSortingOrder = 30000;

    // Builds the overlay on a new object of the application-long scene.
    static AdOverlay* Open(const std::string& clipPath);

    bool RewardEarned() const { return rewardEarned; }
    bool Closed() const { return closed; }
    bool Clicked() const { return clickCount > 0; }
    int ClickCount() const { return clickCount; }
    VideoPlayer* Player() const { return player.Get(); }
    Button* CloseButton() const { return closeButton.Get(); }
    std::string CountdownText() const;

    void Close();  // the close button

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Build();

    std::string clipPath;
    Ref<VideoPlayer> player;
    Ref<Text> countdown;
    Ref<Button> closeButton;
    Ref<Text> closeLabel;
    bool rewardEarned = false;
    bool closed = false;
    bool modal = false;
    int clickCount = 0;
};

}  // namespace pb
