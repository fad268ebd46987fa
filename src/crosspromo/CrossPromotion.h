#pragma once
#include <vector>

#include "crosspromo/cpStruct.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/video/VideoPlayer.h"

// The promoted games and the player that shows the current one's video.
class CrossPromotion : public pb::Component {
  public:
    std::vector<cpStruct> CPList;
    pb::VideoPlayer* videoPlayer = nullptr;
    int showIdx = -1;

    // Shows the next entry's video in `icon`.
    void PlayCP(pb::RawImage* icon);
    // The entry on show, if there is one.
    const cpStruct* Current() const;

  private:
    void SetCPInfo();
    pb::Routine PlayVideo(pb::RawImage* cpIcon);
};
