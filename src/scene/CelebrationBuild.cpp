/*
 * Builds the seated audience, its bench, the confetti and the templates for the emoji bubble, the
 * earnings pop-up and the banner, then wires them into one CelebEffecter. LoadCelebrationArt
 * supplies the pictures and BuildCelebration turns them into sprites and scene objects. Figures,
 * bench and confetti are created at once, while the three templates hold builder functions that
 * fill a root object when an instance is made. Each audience member carries a CelebAnimator with
 * its spawn point, its figure's Animator and the bubble and pop-up templates, and CelebEffecter
 * reaches the members through celebAnimList.
 */
#include "scene/CelebrationBuild.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "celebration/CelebAnimator.h"
#include "celebration/CelebEffecter.h"
#include "celebration/CelebTextEffecter.h"
#include "celebration/EarnEffecter.h"
#include "celebration/EmojiEffecter.h"
#include "painting/ParticleKiller.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Animator.h"
#include "platform/render/Font.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Graphic.h"
#include "scene/GameScene.h"

using pb::Color;
using pb::GameObject;
using pb::Transform;

namespace {

constexpr float kBubbleWidth = 6;     // scene units at scale 1
constexpr float kFaceWidth = 2.5f;    // the face grows to 1.85 times this inside the bubble
constexpr float kSpawnHeight = 9.6f;  // above the seat: the bubble's tail just over the head

// Passes pixels per scene unit, so the sprite comes out widthUnits wide whatever the picture's
// resolution: a 600 pixel bubble over 6 units gives 100 pixels per unit. The height follows from
// the picture's proportions. A null texture returns the fallback shape, which keeps its own size.
pb::SpritePtr SpriteOf(const pb::TexturePtr& tex, float widthUnits, pb::SpritePtr fallback) {
    if (!tex) return fallback;
    return pb::Sprite::FromTexture(tex, float(tex->Width()) / widthUnits);
}

// Position, turn and scale are local to the parent. A part that carries children, such as Body or
// Head, is given scale 1 here, because its scale would stretch the children and their offsets too.
GameObject* Part(pb::Scene& s, const char* name, Transform* parent, glm::vec3 pos, glm::vec3 scale,
                 glm::vec3 euler = {0, 0, 0}) {
    GameObject* o = s.CreateObject(name, parent);
    o->transform()->SetLocalPosition(pos);
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->SetLocalScale(scale);
    return o;
}

void Shape(GameObject* o, pb::MeshPtr mesh, Color color) {
    auto* r = o->AddComponent<pb::MeshRenderer>();
    r->SetMesh(std::move(mesh));
    r->SetSharedMaterial(pb::Material::Lit(color));
}

// Scales the colour channels and keeps alpha. Nothing is clamped, so a factor above 1 can push a
// channel past 1; the uses here are 0.88 for sleeves and 0.8 for bench legs, which set them off
// from the torso and the seat.
Color Shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Clips of the member's "status" besides the cheering hop of a great reaction: a nod for a middle
// one, and settling back in the seat when the celebration ends.
pb::AnimationClip Nod() {
    // One cycle lasts 0.55 in t. The tilt uses only the positive half of the sine, so the figure
    // bends forward and comes back to level but doesn't lean backwards, while the lift uses the
    // absolute value and rises in both halves. At t = 0.1375 the sine is 1, giving 9 degrees and
    // 0.05 up; at t = 0.4125 it is -1, giving no tilt and again 0.05 up.
    return [](float t) {
        pb::AnimPose p;
        float s = std::sin(t / 0.55f * glm::two_pi<float>());
        p.euler.x = 9.0f * std::max(0.0f, s);
        p.position.y = 0.05f * std::abs(s);
        return p;
    };
}

pb::AnimationClip SitBack() {
    return [](float t) {
        pb::AnimPose p;
        // Progress is capped at 1 from t = 0.5 on, so the leaning pose is held for as long as the
        // clip plays.
        float k = std::min(1.0f, t / 0.5f);
        // Smoothstep: the lean starts and stops without a jerk. At t = 0.25 progress is 0.5 and
        // stays 0.5, so the tilt is -5.5 degrees, half of the final -11.
        k = k * k * (3 - 2 * k);
        p.euler.x = -11.0f * k;
        p.position.z = -0.35f * k;
        // The slow sway is multiplied by k as well, so it fades in with the lean and the pose at t
        // = 0 is exactly neutral.
        p.position.y = -0.12f * k + 0.04f * std::sin(t / 2.4f * glm::two_pi<float>()) * k;
        return p;
    };
}

// One seated figure, facing +z of `upright` (the wall) at rest.
pb::Animator* BuildFigure(pb::Scene& s, Transform* upright, const AudienceMember& m) {
    Color trousers = Color::Hex(0x3B4256);
    // The legs hang from upright and not from Body below, so whatever moves Body leaves thighs,
    // shins and shoes in place on the bench. The side factor mirrors each part in x.
    for (float side : {-1.0f, 1.0f}) {
        // Thighs along the seat, shins down to the floor, shoes.
        Shape(Part(s, "Thigh", upright, {side * 0.62f, 0.45f, 1.2f}, {0.95f, 1.05f, 0.95f}, {90, 0, 0}),
              pb::Mesh::Capsule(), trousers);
        Shape(Part(s, "Shin", upright, {side * 0.62f, -1.6f, 2.3f}, {0.85f, 1.35f, 0.85f}),
              pb::Mesh::Capsule(), trousers);
        Shape(Part(s, "Shoe", upright, {side * 0.62f, -3.2f, 2.6f}, {0.9f, 0.55f, 1.5f}), pb::Mesh::Sphere(),
              Color::Hex(0x2A211C));
    }
    // Torso, head and arms are children of this object, which carries the Animator; a clip
    // therefore moves the upper body as one piece.
    GameObject* body = Part(s, "Body", upright, {0, 0.4f, 0}, glm::vec3(1));
    Transform* b = body->transform();
    Shape(Part(s, "Torso", b, {0, 2.0f, 0}, {2.5f, 1.55f, 1.6f}), pb::Mesh::Capsule(), m.shirt);
    Shape(Part(s, "Neck", b, {0, 3.6f, 0}, {0.7f, 0.5f, 0.7f}), pb::Mesh::Cylinder(), m.skin);
    GameObject* head = Part(s, "Head", b, {0, 4.75f, 0.05f}, glm::vec3(1));
    Transform* h = head->transform();
    Shape(Part(s, "Face", h, {0, 0, 0}, {2.1f, 2.25f, 2.1f}), pb::Mesh::Sphere(), m.skin);
    // Slightly wider than the face but shifted up and back, so it covers the crown and the back of
    // the head and leaves the features on the +z side free.
    Shape(Part(s, "Hair", h, {0, 0.32f, -0.18f}, {2.24f, 2.0f, 2.1f}), pb::Mesh::Sphere(), m.hair);
    for (float side : {-1.0f, 1.0f}) {
        Shape(Part(s, "Eye", h, {side * 0.38f, 0.05f, 0.98f}, {0.2f, 0.26f, 0.12f}), pb::Mesh::Sphere(),
              Color::Hex(0x2B211D));
        Shape(Part(s, "Ear", h, {side * 1.02f, -0.05f, 0.05f}, {0.3f, 0.5f, 0.35f}), pb::Mesh::Sphere(),
              m.skin);
        // Arms hang from the shoulders, hands resting on the knees.
        Shape(Part(s, "Arm", b, {side * 1.35f, 2.05f, 0.55f}, {0.62f, 1.0f, 0.62f}, {-35, 0, side * 8}),
              pb::Mesh::Capsule(), Shade(m.shirt, 0.88f));
        Shape(Part(s, "Hand", b, {side * 1.3f, 1.05f, 1.45f}, glm::vec3(0.62f)), pb::Mesh::Sphere(), m.skin);
    }
    Shape(Part(s, "Smile", h, {0, -0.45f, 0.99f}, {0.5f, 0.12f, 0.1f}), pb::Mesh::Sphere(),
          Color::Hex(0x8C3A2E));

    // The slot numbers are the contract with whoever selects a clip: 0 idle, 1 nod, 2 settling
    // back, 3 cheering. Reordering them changes which reaction is played.
    auto* animator = body->AddComponent<pb::Animator>();
    animator->SetClip(0, pb::Animations::Idle(0.08f, 2.6f));
    animator->SetClip(1, Nod());
    animator->SetClip(2, SitBack());
    animator->SetClip(3, pb::Animations::CheerJump(1.1f, 0.5f));
    return animator;
}

pb::Template EmojiTemplate(const CelebrationArt& art, const CelebrationData& d) {
    std::vector<pb::SpritePtr> faces;
    // The list gets exactly five entries even when fewer pictures were loaded. A missing one
    // becomes a circle at its own index, so the meaning of the indices holds and faces[2] below is
    // in range.
    for (size_t i = 0; i < 5; ++i)
        faces.push_back(
            SpriteOf(i < art.emoji.size() ? art.emoji[i] : nullptr, kFaceWidth, pb::Sprite::Circle()));
    pb::SpritePtr bubble = SpriteOf(art.bubble, kBubbleWidth, pb::Sprite::Circle());
    pb::SpritePtr heart = SpriteOf(art.heart, 1, pb::Sprite::Disc());
    // The bubble's round part sits above its tail: the face goes to the middle of that circle.
    float faceY =
        art.bubble ? (0.5f - float(art.bubble->Width()) / 2 / float(art.bubble->Height())) * bubble->Size().y
                   : 0;
    // The builder captures by value, including a copy of the celebration data behind the reference
    // d. It can therefore run long after this function has returned.
    return {
        "EmojiBubble", [=](GameObject& root) {
            pb::Scene& s = *root.GetScene();
            auto* sprite = root.AddComponent<pb::SpriteRenderer>();
            sprite->sprite = bubble;
            sprite->sortingOrder = 20;
            // For a bubble picture of 300 by 400 pixels drawn 6 units wide, the height is 8 units
            // and faceY is (0.5 - 150 / 400) * 8 = 1 unit above the centre. A square picture gives
            // 0. The small negative z puts the face in front of the bubble.
            GameObject* face = Part(s, "Emoji", root.transform(), {0, faceY, -0.05f}, glm::vec3(1));
            auto* faceSprite = face->AddComponent<pb::SpriteRenderer>();
            // The middle face is only the starting picture; the effecter receives the whole list
            // below.
            faceSprite->sprite = faces[2];
            faceSprite->sortingOrder = 21;

            GameObject* hearts = Part(s, "HeartParticle", root.transform(), {0, faceY, -0.1f}, glm::vec3(1));
            auto* ps = hearts->AddComponent<pb::ParticleSystem>();
            ps->duration = 0.6f;
            // Time and count pairs: five hearts at once and four more at 0.3. Both times must lie
            // within the duration of 0.6.
            ps->bursts = {{0, 5}, {0.3f, 4}};
            ps->startLifetime = {0.9f, 1.4f};
            ps->startSpeed = {2.5f, 4.5f};
            ps->startSize = {0.7f, 1.2f};
            ps->startRotation = {-20, 20};
            ps->direction = {0, 1, 0};
            ps->spreadAngle = 55;
            ps->shapeRadius = 1.2f;
            // Negative gravity lets the hearts keep drifting upwards while drag slows their first
            // push.
            ps->gravityModifier = -0.05f;
            ps->drag = 1.2f;
            ps->startColor = Color::Hex(0xE8193F);
            ps->startColorMax = Color::Hex(0xFF4D6A);
            ps->randomColor = true;
            ps->sprite = heart;
            ps->sortingOrder = 22;
            hearts->AddComponent<ParticleKiller>();
            // Kept inactive in each new bubble, so hearts appear only once something activates
            // this object.
            hearts->SetActive(false);

            auto* emoji = root.AddComponent<EmojiEffecter>();
            emoji->emojiList = faces;
            emoji->greatColor = d.greatColor;
            emoji->badColor = d.badColor;
        }};
}

pb::Template EarnTemplate(const CelebrationArt& art) {
    pb::SpritePtr coin = SpriteOf(art.coin, 1.7f, pb::Sprite::Circle());
    // The corner radius of 60 is half the height of 120, which makes the ends full half circles.
    // At 300 / 5 = 60 pixels per unit the pill measures 5 by 2 units.
    pb::SpritePtr pill = pb::Sprite::FromTexture(pb::Sprite::RoundedRect(300, 120, 60)->texture, 300 / 5.0f);
    return {
        "EarnPopup", [=](GameObject& root) {
            pb::Scene& s = *root.GetScene();
            // Above the bubble, in front of it.
            constexpr float y = 3.7f;
            GameObject* icon = Part(s, "Icon", root.transform(), {-1.15f, y, -0.3f}, glm::vec3(1));
            auto* iconSprite = icon->AddComponent<pb::SpriteRenderer>();
            iconSprite->sprite = coin;
            iconSprite->sortingOrder = 25;
            GameObject* amount = Part(s, "Amount", root.transform(), {0.1f, y - 0.05f, -0.3f}, glm::vec3(1));
            auto* text = amount->AddComponent<pb::TextMesh>();
            text->characterSize = 1.9f;
            text->fontSize = 96;
            // Anchored at its left edge, the amount grows to the right as digits are added and
            // doesn't run into the coin on its left.
            text->anchor = pb::TextAnchor::MiddleLeft;
            text->alignment = pb::TextAlignment::Left;
            text->font = pb::Font::Bold();
            text->sortingOrder = 26;
            // A dark backing so the white amount reads on the pale wall.
            GameObject* back = Part(s, "Backing", root.transform(), {0.55f, y, -0.2f}, glm::vec3(1));
            auto* backSprite = back->AddComponent<pb::SpriteRenderer>();
            backSprite->sprite = pill;
            backSprite->color = Color(0.16f, 0.12f, 0.1f, 0.62f);
            // The pop-up uses orders 24 to 26, backing, coin, text, all above the bubble's 20 to
            // 22, so the two can overlap without mixing their layers.
            backSprite->sortingOrder = 24;
            root.AddComponent<EarnEffecter>();
        }};
}

pb::Template BannerTemplate(const CelebrationArt& art) {
    pb::SpritePtr ribbon = art.banner ? pb::Sprite::FromTexture(art.banner) : nullptr;
    pb::Template t{"CelebText", [=](GameObject& root) {
                       pb::Scene& s = *root.GetScene();
                       // The cast is unchecked and relies on the root having a RectTransform,
                       // which the ui flag set below asks for.
                       auto* rect = static_cast<pb::RectTransform*>(root.transform());
                       rect->sizeDelta = {1240, 290};
                       auto* image = root.AddComponent<pb::Image>();
                       image->sprite = ribbon;
                       // Without the ribbon picture the image is a plain panel, and the rounding
                       // applies only to that case.
                       image->cornerRadius = ribbon ? 0 : 40;
                       // Neither the ribbon nor its label takes touches, so the banner doesn't
                       // block controls beneath it.
                       image->raycastTarget = false;
                       GameObject* label = s.CreateUiObject("Text", root.transform());
                       auto* lr = static_cast<pb::RectTransform*>(label->transform());
                       lr->anchoredPosition = {0, 30};  // on the ribbon's front band
                       lr->sizeDelta = {860, 190};
                       auto* text = label->AddComponent<pb::Text>();
                       text->fontSize = 128;
                       text->font = pb::Font::Bold();
                       text->color = Color::White();
                       text->wrap = false;
                       text->raycastTarget = false;
                       root.AddComponent<CelebTextEffecter>();
                   }};
    // Set before the template is handed out, and so before the builder can run.
    t.ui = true;
    return t;
}

// Confetti over the centre frame, falling in front of the wall.
GameObject* BuildConfetti(pb::Scene& s) {
    GameObject* o = s.CreateObject("CelebParticle");
    o->transform()->SetPosition({0, 26, 30});
    auto* ps = o->AddComponent<pb::ParticleSystem>();
    ps->duration = 0.5f;
    // 90 pieces at once and 60 more at 0.25, 150 in all, both within the duration of 0.5.
    ps->bursts = {{0, 90}, {0.25f, 60}};
    ps->startLifetime = {1.8f, 2.6f};
    ps->startSpeed = {9, 18};
    ps->startSize = {0.5f, 0.9f};
    ps->startRotation = {0, 360};
    ps->angularVelocity = {-360, 360};
    ps->direction = {0, 1, -0.3f};
    ps->spreadAngle = 70;
    ps->shapeRadius = 3;
    ps->gravityModifier = 0.9f;
    ps->drag = 1.1f;
    ps->startColor = Color::Hex(0xFF4F5E);
    ps->startColorMax = Color::Hex(0x3FA7FF);
    ps->randomColor = true;
    ps->sprite = pb::Sprite::Square();
    ps->sortingOrder = 30;
    o->AddComponent<ParticleKiller>();
    // Starts inactive; BuildCelebration puts the object in particleList, through which
    // CelebEffecter can reach it.
    o->SetActive(false);
    return o;
}

}  // namespace

CelebrationArt LoadCelebrationArt(const GameData& data) {
    CelebrationArt art;
    auto read = [&](const std::string& name) {
        return pb::ReadPngFile(data.AssetPath("celebration/" + name));
    };
    // A picture that can't be read still adds its null entry, so later faces don't move to a wrong
    // index.
    for (int i = 0; i < 5; ++i) art.emoji.push_back(read("emoji" + std::to_string(i) + ".png"));
    art.bubble = read("bubble.png");
    art.heart = read("heart.png");
    art.coin = read("coin.png");
    art.banner = read("banner.png");
    return art;
}

CelebEffecter* BuildCelebration(pb::Scene& s, const GameAssets& a, Transform* light, InGamePannel* inGameUI) {
    const CelebrationData& d = a.data.celebration;
    GameObject* root = s.CreateObject("CelebEffecter");
    auto* celeb = root->AddComponent<CelebEffecter>();
    celeb->lightTrans = light;
    celeb->inGameUI = inGameUI;
    celeb->celebText = BannerTemplate(a.celebration);
    celeb->particleList.push_back(BuildConfetti(s));

    // One long bench for the whole audience, standing on the floor.
    float minX = 0, maxX = 0;
    // Both bounds start at 0, so the bench includes x = 0 even when all members sit to one side.
    // With no audience the bounds stay equal and the bench is 7 units long.
    for (const AudienceMember& m : d.audience) minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
    // The extra 7 leaves 3.5 units beyond the outermost members: seats at -8 and 8 give a bench of
    // 23.
    float benchLength = maxX - minX + 7;
    float floorY = -21.5f;
    GameObject* bench = s.CreateObject("Bench");
    bench->transform()->SetPosition({(minX + maxX) / 2, d.benchY, d.benchZ + 0.6f});
    // The seat is 0.7 thick and centred 0.35 below the bench's origin, so its top lies at benchY,
    // the height at which the members are placed.
    Shape(Part(s, "Seat", bench->transform(), {0, -0.35f, 0}, {benchLength, 0.7f, 3.2f}), pb::Mesh::Box(),
          d.benchColor);
    for (float side : {-1.0f, 1.0f})
        Shape(Part(s, "BenchLeg", bench->transform(),
                   {side * (benchLength / 2 - 1), (floorY - d.benchY) / 2, 0},
                   {0.7f, d.benchY - floorY - 0.7f, 2.6f}),
              pb::Mesh::Box(), Shade(d.benchColor, 0.8f));

    // Both templates are built once and given to every member, so the sprites are prepared a
    // single time.
    pb::Template emoji = EmojiTemplate(a.celebration, d);
    pb::Template earn = EarnTemplate(a.celebration);
    int index = 0;
    for (const AudienceMember& m : d.audience) {
        GameObject* member = s.CreateObject("Audience" + std::to_string(index++));
        member->transform()->SetPosition({m.x, d.benchY, d.benchZ});
        // This turn of -90 degrees and the 90 degrees of Upright cancel, so at rest the figure
        // stands in world axes. Changing one without the other tips the whole figure over.
        member->transform()->SetEulerAngles({-90, 0, 0});
        // The member's own frame is turned on its back; its model stands upright inside it.
        GameObject* upright = Part(s, "Upright", member->transform(), {0, 0, 0}, glm::vec3(1), {90, 0, 0});
        GameObject* spawn = s.CreateObject("EffectSpawn", member->transform());
        // Set as a world position, because the parent is already turned and a local y offset
        // wouldn't point up. As a child of the member, the point still follows it later.
        spawn->transform()->SetPosition({m.x, d.benchY + kSpawnHeight, d.benchZ});
        auto* anim = member->AddComponent<CelebAnimator>();
        anim->effectSpawnTrans = spawn->transform();
        anim->effectPrefab = emoji;
        anim->earnEffectPrefab = earn;
        anim->thisAnimator = BuildFigure(s, upright->transform(), m);
        anim->rotY = m.rotY;
        celeb->celebAnimList.push_back(anim);
    }
    return celeb;
}
