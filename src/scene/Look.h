#pragma once
// The game's look, shared by everything that builds scene objects: generated textures, the
// materials made from them, the UI font and the rounded button. Textures are drawn by code here
// (deterministic, no files), once per process, and shared; do not change their pixels.
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Scene.h"
#include "platform/render/Color.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

namespace pb {
class Button;
class SpriteRenderer;
class Transform;
}  // namespace pb

namespace look {

// Palette of the artist's corner.
inline const pb::Color kWood = pb::Color::Hex(0xA8754A);      // easel and table
inline const pb::Color kDarkWood = pb::Color::Hex(0x7A5034);  // floor, wainscot
inline const pb::Color kWall = pb::Color::Hex(0xF0E4D0);      // warm plaster
inline const pb::Color kPaper = pb::Color::Hex(0xFBF7EE);
inline const pb::Color kBrass = pb::Color::Hex(0xD2B27A);     // ferrules

// Grey detail textures (128 = no change), tiling, for Material::detailTexture.
pb::TexturePtr WoodGrain(bool vertical);  // grain lines along x, or along y
pb::TexturePtr ClothWeave();              // book cloth
pb::TexturePtr PaperGrain();              // paper fibres, faint
pb::TexturePtr Plaster();                 // wall

// Lit materials. `faceSize` is the world size of the face the texture spans (a box's front),
// so grain and weave keep one scale on parts of any size.
pb::MaterialPtr Wood(pb::Color color, glm::vec2 faceSize, bool vertical = false);
pb::MaterialPtr Cloth(pb::Color color, glm::vec2 faceSize);
pb::MaterialPtr Lacquer(pb::Color color, glm::vec2 faceSize);  // painted wood with a sheen
pb::MaterialPtr Metal(pb::Color color);
pb::MaterialPtr Plastered(pb::Color color, glm::vec2 faceSize);
// Unlit paper (pages keep their colours exactly), grain on top.
void AddPaperGrain(pb::Material& m, glm::vec2 faceSize);

// The brush parts as turned shapes inside the unit cylinder (diameter 1, y from -1 to 1).
pb::MeshPtr BrushHandle();    // swelling near the ferrule, slim towards a rounded end at +y
pb::MeshPtr BrushFerrule();   // a metal sleeve with two crimps
pb::MeshPtr BrushBristles();  // a full belly tapering to a point at -y

// White icons on clear, tinted by an image's colour.
enum class Icon { Check, Brush, Arrow, Coin, Star };
pb::SpritePtr IconSprite(Icon icon);

// Baked contact shadows: a soft dark patch, a sprite in the parent's x-y plane facing -z,
// `size` units across (x, y), drawn before other blended things. Its edge fades over `softness`
// (0..1 of the half size). Cheap on any renderer; put it just in front of the receiving surface.
pb::SpriteRenderer* AddContactShadow(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec3 localPos,
                                     glm::vec3 localEuler, glm::vec2 size, float alpha = 0.35f);

// The UI font: rounded and friendly, bold.
pb::FontPtr UiFont();

struct ButtonStyle {
    pb::Color color = pb::Color::Hex(0x3DBB6B);
    pb::Color textColor = pb::Color::White();
    int fontSize = 72;
    bool hasIcon = false;
    Icon icon = Icon::Check;
};

// A rounded button with a soft drop shadow, a darker lip, an icon and a label, at `pos` in its
// parent (anchored position, canvas units) with `size`. The object named `name` carries the
// Button (tinting its face); its children are Shadow, Face, Icon and Label.
pb::Button* MakeRoundButton(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec2 pos, glm::vec2 size,
                            const std::string& label, const ButtonStyle& style);

}  // namespace look
