/*
 * Lays out the palette's row on each update and turns drags and wheel notches into a new offset. A
 * press on the row makes its finger the tracked one, and Drag follows that finger until it lifts.
 * Offsets are set through ScrollTo, which depends on the widths measured by Layout. OnDisable
 * drops the connections and any drag under way.
 */
#include "store/PaletteScroll.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/UiSystem.h"

void PaletteScroll::OnEnable() {
    down = pb::Input::OnFingerDown.Connect([this](const pb::Finger& f) {
        float scale = 1;
        // One finger at a time: a second press is ignored while the first is tracked.
        if (tracking >= 0 || !OnRow(f.startScreenPosition, &scale)) return;
        tracking = f.index;
        dragging = false;
        dragStartOffset = offset;
        dragScale = scale;
    });
    held = pb::Input::OnFingerUpdate.Connect([this](const pb::Finger& f) { Drag(f, false); });
    up = pb::Input::OnFingerUp.Connect([this](const pb::Finger& f) { Drag(f, true); });
    wheel = pb::Input::OnScroll.Connect([this](glm::vec2 at, glm::vec2 notches) {
        if (!CanScroll() || !OnRow(at)) return;
        // With the default sizes a notch moves 144 units, exactly one element and its gap (120 +
        // 24).
        ScrollTo(offset + (notches.y - notches.x) * wheelStep);
    });
}

void PaletteScroll::OnDisable() {
    down.Disconnect();
    held.Disconnect();
    up.Disconnect();
    wheel.Disconnect();
    // Without this a finger lifted while the component is disabled would stay tracked and block
    // later presses.
    tracking = -1;
    dragging = false;
}

bool PaletteScroll::OnRow(glm::vec2 screen, float* canvasScale) const {
    // The topmost element under the point must belong to the row: an open window above it wins.
    pb::Graphic* hit = pb::UiSystem::Get().Raycast(screen);
    if (!hit) return false;
    bool inside = false;
    // Climbs from the touched graphic through its parents; the point counts as on the row if this
    // object is among them.
    for (pb::Transform* t = hit->transform(); t && !inside; t = t->Parent()) inside = t == transform();
    if (inside && canvasScale) {
        pb::UiPlacement place;
        if (pb::UiSystem::Get().Placement(static_cast<pb::RectTransform*>(transform()), place))
            *canvasScale = place.canvasScale;
    }
    return inside;
}

void PaletteScroll::Drag(const pb::Finger& f, bool lifted) {
    if (f.index != tracking) return;
    // Screen pixels become canvas units: 30 pixels at a scale of 0.5 are 60 units, past the
    // default threshold of 16.
    float dx = (f.screenPosition.x - f.startScreenPosition.x) / dragScale;
    if (!dragging && CanScroll() && std::abs(dx) > dragThreshold) {
        dragging = true;
        pb::UiSystem::Get().CancelPointer(f.index);  // no click at the release
    }
    // Measured from the drag's start, not from the last event, so overshooting an end and coming
    // back restores the same offset.
    if (dragging) ScrollTo(dragStartOffset + dx);
    if (lifted) tracking = -1, dragging = false;
}

float PaletteScroll::MinOffset() const {
    // A 480 wide row in a 400 wide viewport gives -80, which brings the row's end to the right
    // edge; a row that fits gives 0.
    return std::min(0.0f, viewWidth - rowWidth);
}

void PaletteScroll::ScrollTo(float value) {
    // A row that fits is centered whatever value is asked for: 480 in 600 gives an offset of 60.
    offset = CanScroll() ? std::clamp(value, MinOffset(), 0.0f) : (viewWidth - rowWidth) / 2;
    content->anchoredPosition.x = offset;
}

void PaletteScroll::Update() {
    Layout();
}

void PaletteScroll::Layout() {
    auto* view = static_cast<pb::RectTransform*>(transform());
    // Equal anchors mean a fixed width, so sizeDelta can be used directly.
    if (view->anchorMin.x == view->anchorMax.x) {
        viewWidth = view->sizeDelta.x;
    } else {  // stretched: the width follows the parent's
        glm::vec2 parentSize{1242, 0};
        if (auto* parent = dynamic_cast<pb::RectTransform*>(view->Parent())) {
            pb::UiPlacement place;
            if (pb::UiSystem::Get().Placement(parent, place)) parentSize = place.size;
        }
        glm::vec2 min, size;
        view->ComputeRect(parentSize, {0.5f, 0.5f}, min, size);
        viewWidth = size.x;
    }

    int n = 0;
    for (pb::Transform* child : content->Children()) {
        auto* rect = dynamic_cast<pb::RectTransform*>(child);
        if (!rect || !child->gameObject()->ActiveSelf()) continue;
        rect->anchorMin = rect->anchorMax = {0, 0.5f};
        // Positions are element centers: with the default sizes the first lies at 36 + 60 = 96,
        // the second at 240.
        rect->anchoredPosition = {padding + float(n) * (itemWidth + spacing) + itemWidth / 2, 0};
        ++n;
    }
    // Three default elements take 72 + 360 + 48 = 480. The empty row is handled apart, since n - 1
    // would give a negative gap.
    rowWidth = n == 0 ? 0 : 2 * padding + float(n) * itemWidth + float(n - 1) * spacing;
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    content->sizeDelta.x = rowWidth;
    // A color added during play (bought or won) is shown at once, with the add button after it.
    bool grew = laidOut >= 0 && n > laidOut;
    laidOut = n;
    // Without growth the old offset is passed again, so that it is clamped to the widths just
    // measured. The first layout, where laidOut was -1, does not count as growth.
    ScrollTo(grew ? MinOffset() : offset);
    ShowWhole();
}

void PaletteScroll::ShowWhole() {
    // Nothing clips the row: an element that does not lie whole inside the viewport is not drawn
    // and takes no touch, so the row ends cleanly at the tray's edges.
    const float half = itemWidth / 2, edge = padding / 3;
    for (pb::Transform* child : content->Children()) {
        auto* rect = dynamic_cast<pb::RectTransform*>(child);
        if (!rect || !child->gameObject()->ActiveSelf()) continue;
        float x = offset + rect->anchoredPosition.x;
        // In a 400 wide viewport at offset 0 the edge is 12: the second default element ends at
        // 300 and shows, the third ends at 444, past 388, and is hidden.
        bool whole = x - half >= edge && x + half <= viewWidth - edge;
        auto* first = child->gameObject()->GetComponentInChildren<pb::Graphic>(true);
        // An element's graphics are switched together, so the first one tells whether there is
        // anything to change. The object itself stays active and keeps its place in the layout.
        if (!first || first->Enabled() == whole) continue;
        for (pb::Graphic* g : child->gameObject()->GetComponentsInChildren<pb::Graphic>(true))
            g->SetEnabled(whole);
    }
}
