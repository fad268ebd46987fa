#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

// A scripted player for headless runs: on each stage it paints a few strokes, changes brush,
// buys the cheapest color it can afford in the store and selects it in the palette, presses done,
// taps the closed book three times, takes the plain earnings from the claim panel and
// presses new stage in the gallery; one log line per stage with the earnings and the wallet total.
class AutoPlayer : public pb::Component {
  public:
    int stages = 1;  // stages to play, then the engine is asked to quit
    bool quitWhenDone = true;
    int StagesPlayed() const { return played; }

    // Screen centre of a UI object this frame (pixels, origin bottom left); false when not shown.
    static bool ScreenCentreOf(const std::string& objectName, glm::vec2& out);
    static bool ScreenCentreOf(pb::Transform* uiObject, glm::vec2& out);

  protected:
    void Start() override;

  private:
    pb::Routine Play();
    pb::Routine Stroke(glm::vec2 from, glm::vec2 to, float seconds);
    pb::Routine Tap(glm::vec2 at);
    pb::Routine WaitUntil(std::function<bool()> condition, double timeout);
    // Through the store button: the cheapest color on sale that the wallet affords; price stays -1
    // when none is bought.
    pb::Routine BuyAndSelectColor(int& price);

    int played = 0;
};
