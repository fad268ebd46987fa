#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Signal.h"
#include "platform/input/Input.h"

// The palette's viewport: lays the row out left to right (the add button, its last child, comes
// last) and, when the row is wider than the viewport, scrolls it sideways by a drag that starts
// on the row or by the mouse wheel over it. A drag takes the press from the color under the
// finger, so scrolling selects nothing; a tap still selects.
class PaletteScroll : public pb::Component {
  public:
    pb::RectTransform* content = nullptr;  // the row; a child of this object
    float itemWidth = 120;                 // canvas units
    float spacing = 24;
    float padding = 36;        // before the first and after the last element
    float dragThreshold = 16;  // canvas units of travel before a touch becomes a drag
    float wheelStep = 144;     // canvas units per wheel notch

    // The row's offset from the viewport's left edge (0 shows the start; negative scrolls on).
    float Offset() const { return offset; }
    float MinOffset() const;
    bool CanScroll() const { return rowWidth > viewWidth; }
    void ScrollTo(float value);
    // Places the elements now (also done every frame).
    void Layout();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool OnRow(glm::vec2 screen, float* canvasScale = nullptr) const;
    void Drag(const pb::Finger& f, bool lifted);
    void ShowWhole();

    float offset = 0, rowWidth = 0, viewWidth = 0;
    int laidOut = -1;   // active elements at the last layout; -1 before the first
    int tracking = -1;  // the finger that went down on the row
    bool dragging = false;
    float dragStartOffset = 0, dragScale = 1;
    pb::Connection down, held, up, wheel;
};
