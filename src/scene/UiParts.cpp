/*
 * Builds UI objects in layers: UiObject places a rect under its parent, AddImage and AddLabel put
 * a graphic on it, and the button and icon builders combine these. IconButton goes furthest: it
 * starts from a TextButton, measures its label, and lays out icon and text around the button's
 * middle. No state is kept here between calls.
 */
#include "scene/UiParts.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Font.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;

namespace ui {

pb::RectTransform* Rect(GameObject* o) {
    // Unchecked cast: o must be a UI object, whose transform is a RectTransform.
    return static_cast<pb::RectTransform*>(o->transform());
}

GameObject* UiObject(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                     glm::vec2 anchor) {
    GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    // With both anchors on one point, sizeDelta is the size itself rather than an addition to the
    // parent's.
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

pb::Image* AddImage(GameObject* o, Color color, float cornerRadius) {
    auto* image = o->AddComponent<pb::Image>();
    image->color = color;
    image->cornerRadius = cornerRadius;
    return image;
}

pb::Text* AddLabel(GameObject* o, const std::string& text, int size, Color color) {
    auto* t = o->AddComponent<pb::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

pb::Text* AddText(pb::Scene& s, Transform* parent, const char* name, const std::string& text, int size,
                  Color color, glm::vec2 pos, glm::vec2 box) {
    GameObject* o = s.CreateUiObject(name, parent);
    pb::RectTransform* r = Rect(o);
    // A zero box means fill: the anchors go to the parent's corners and add no size. One zero side
    // is not enough; {0, 40} counts as a box.
    if (box == glm::vec2(0)) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
    } else {
        r->sizeDelta = box;
    }
    r->anchoredPosition = pos;
    return AddLabel(o, text, size, color);
}

pb::Button* TextButton(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                       Color color, const std::string& label, int fontSize, glm::vec2 anchor) {
    GameObject* o = UiObject(s, name, parent, pos, size, anchor);
    // The rounding follows the height: a button 100 high gets a radius of 35.
    AddImage(o, color, size.y * 0.35f);
    auto* button = o->AddComponent<pb::Button>();
    AddText(s, o->transform(), "Text", label, fontSize, Color::White());
    return button;
}

pb::Image* Icon(pb::Scene& s, const char* name, Transform* parent, const pb::SpritePtr& sprite, glm::vec2 pos,
                glm::vec2 size, Color color, glm::vec2 anchor) {
    GameObject* o = UiObject(s, name, parent, pos, size, anchor);
    auto* image = AddImage(o, color);
    image->sprite = sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

pb::Button* IconButton(pb::Scene& s, const char* name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                       Color color, const pb::SpritePtr& icon, const std::string& label, int fontSize,
                       glm::vec2 anchor) {
    pb::Button* b = TextButton(s, name, parent, pos, size, color, "", fontSize, anchor);
    float iconSide = size.y * 0.46f;
    if (label.empty()) {
        Icon(s, "Icon", b->transform(), icon, {0, 0}, {iconSide, iconSide});
        return b;
    }
    // The width of 10 is provisional and is replaced once the text is measured.
    pb::Text* t = AddText(s, b->transform(), "Label", label, fontSize, Color::White(), {0, 0}, {10, size.y});
    // Set before measuring, since bold glyphs have other widths.
    t->font = pb::Font::Bold();
    float textW = t->PreferredSize().x;
    float gap = size.y * 0.12f;
    // Left edge of the icon, gap and text taken as one row. With height 100 and text 142 wide:
    // icon 46, gap 12, row 200, so left is -100, the icon's centre -77 and the text's 29.
    float left = -(iconSide + gap + textW) / 2;
    Icon(s, "Icon", b->transform(), icon, {left + iconSide / 2, 0}, {iconSide, iconSide});
    pb::RectTransform* tr = t->rectTransform();
    tr->sizeDelta = {textW + 4, size.y};
    tr->anchoredPosition = {left + iconSide + gap + textW / 2, 0};
    return b;
}

}  // namespace ui
