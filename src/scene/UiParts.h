#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/RectTransform.h"
#include "platform/engine/Scene.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

// Small builders of the game's UI: positioned objects, images, texts and buttons.
namespace ui {

pb::RectTransform* Rect(pb::GameObject* o);
// An object of `size` at `pos` from `anchor` of its parent.
pb::GameObject* UiObject(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size,
                         glm::vec2 anchor = {0.5f, 0.5f});
pb::Image* AddImage(pb::GameObject* o, pb::Color color, float cornerRadius = 0);
// A one-line text on o that takes no touches.
pb::Text* AddLabel(pb::GameObject* o, const std::string& text, int size, pb::Color color);
// A text filling its parent, or in a box of its own when `box` is given.
pb::Text* AddText(pb::Scene& s, pb::Transform* parent, const char* name, const std::string& text, int size,
                  pb::Color color, glm::vec2 pos = {0, 0}, glm::vec2 box = {0, 0});
// A rounded button with a centred label.
pb::Button* TextButton(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size,
                       pb::Color color, const std::string& label, int fontSize, glm::vec2 anchor = {0.5f, 0});
// A sprite that takes no touches, its shape kept.
pb::Image* Icon(pb::Scene& s, const char* name, pb::Transform* parent, const pb::SpritePtr& sprite, glm::vec2 pos,
                glm::vec2 size, pb::Color color = pb::Color::White(), glm::vec2 anchor = {0.5f, 0.5f});
// A rounded button with an icon left of its label, the two centred together.
pb::Button* IconButton(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size,
                       pb::Color color, const pb::SpritePtr& icon, const std::string& label, int fontSize,
                       glm::vec2 anchor = {0.5f, 0});

}  // namespace ui
