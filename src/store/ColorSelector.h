#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"

class ReflectPrinter;

// One color of the palette row: tapping it selects it and hands its color to the brush.
class ColorSelector : public pb::Component {
  public:
    ReflectPrinter* brush = nullptr;
    pb::Color thisColor = pb::Color::White();
    pb::Image* thisSprite = nullptr;  // shows the color; what grows and shrinks

    void SetBtn();
    void OnClickBtn();
    void DeselectColor();

  protected:
    void Awake() override;
};
