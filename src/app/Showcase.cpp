/*
 * Builds the showcase scene in code: the book with its generated page, the confetti, the sprites,
 * the audience and the canvas. Small helpers create and place the objects, and BuildShowcase wires
 * them together at the end through CheerDirector. A press on the button reaches the director,
 * which drives the animators, confetti and hint text in a timed routine, then puts the figures and
 * the text back.
 */
#include "app/Showcase.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

using namespace pb;

namespace {

// Palette of the scene.
constexpr Color kSky = Color::Hex(0xD7E8F0);
constexpr Color kPaper = Color::Hex(0xFFF9EE);
constexpr Color kRule = Color::Hex(0xC9DDF0);
constexpr Color kBand = Color::Hex(0x3AAFA9);
constexpr Color kHeart = Color::Hex(0xF25F5C);
constexpr Color kCover = Color::Hex(0x2B4C7E);
constexpr Color kInk = Color::Hex(0x1F2A44);
constexpr Color kOrange = Color::Hex(0xF79D5C);
constexpr Color kSun = Color::Hex(0xFFD166);

// Turns its object about y.
class Spinner : public Component {
public:
    float degreesPerSecond = 25;

protected:
    // Scaling by the frame time keeps the speed independent of the frame rate: 25 degrees a second
    // is a full turn in 14.4 seconds.
    void Update() override {
        glm::vec3 e = transform()->LocalEulerAngles();
        e.y += degreesPerSecond * Time::DeltaTime();
        transform()->SetLocalEulerAngles(e);
    }
};

// The button makes everyone cheer for a while and fires confetti.
class CheerDirector : public Component {
public:
    std::vector<Ref<Animator>> audience;
    // Runs parallel to audience: entry i is the status figure i returns to. It needs at least as
    // many entries, since CheerFor indexes it by the audience's positions.
    std::vector<int> restStates;
    Ref<ParticleSystem> confetti;
    Ref<Text> label;

    void Cheer() {
        // A press during a cheer starts the 2.5 seconds afresh. Without the stop, the earlier
        // routine would wake up and send the figures back to rest in the middle of the new cheer.
        StopRoutine(running);
        running = StartRoutine(CheerFor(2.5));
    }

private:
    Routine CheerFor(double seconds) {
        for (auto& a : audience)
            if (a) a->SetInteger("status", 3);
        if (confetti) confetti->Play();
        if (label) label->text = "Hooray!";
        co_await WaitSeconds(seconds);
        // The references are tested again here, because a figure or the label may have been
        // destroyed during the wait.
        for (size_t i = 0; i < audience.size(); ++i)
            if (audience[i]) audience[i]->SetInteger("status", restStates[i]);
        if (label) label->text = "Tap the button to cheer";
    }
    RoutineHandle running;
};

// The position is local, so with a parent it is an offset that the parent's scale and rotation
// also affect.
GameObject* Object(Scene& s, const char* name, glm::vec3 pos, Transform* parent = nullptr) {
    GameObject* go = s.CreateObject(name, parent);
    go->transform()->SetLocalPosition(pos);
    return go;
}

MeshRenderer* AddMesh(GameObject* go, MeshPtr mesh, MaterialPtr material) {
    auto* r = go->AddComponent<MeshRenderer>()->SetMesh(std::move(mesh));
    r->SetMaterial(std::move(material));
    return r;
}

// The cast is unchecked: pass only objects made by CreateUiObject, whose transform is a
// RectTransform.
RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* UiObject(Scene& s, const char* name, Transform* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos,
                     glm::vec2 size) {
    GameObject* go = s.CreateUiObject(name, parent);
    RectTransform* rt = Rect(go);
    // Both anchors sit on one point, so the element keeps the given size instead of stretching
    // with its parent.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

Text* AddText(GameObject* go, const std::string& text, int size, Color color, TextAnchor align, bool bold) {
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->font = bold ? Font::Bold() : Font::Default();
    // Text lets pointer hits through, so a label lying over a button does not take the press meant
    // for it.
    t->raycastTarget = false;
    return t;
}

// One member of the audience: a body and a head, bobbing by its animator's "status".
Animator* AddFigure(Scene& s, const char* name, glm::vec3 pos, Color shirt, int status) {
    GameObject* root = Object(s, name, pos);
    // The animator sits on the root but moves this child, so its motion plays around the figure's
    // place without overwriting the root's position.
    GameObject* model = Object(s, "Model", {0, 0, 0}, root->transform());
    GameObject* body = Object(s, "Body", {0, 0, 0}, model->transform());
    body->transform()->SetLocalScale({0.8f, 0.42f, 0.8f});
    AddMesh(body, Mesh::Capsule(), Material::Lit(shirt));
    GameObject* head = Object(s, "Head", {0, 0.72f, 0}, model->transform());
    head->transform()->SetLocalScale(glm::vec3(0.62f));
    AddMesh(head, Mesh::Sphere(), Material::Lit(Color::Hex(0xF6D5B8)));
    // The eyes sit at negative z, on the side that faces the camera at z -10, and slightly above
    // the head's centre.
    for (float x : {-0.12f, 0.12f}) {
        GameObject* eye = Object(s, "Eye", {x, 0.77f, -0.28f}, model->transform());
        eye->transform()->SetLocalScale(glm::vec3(0.09f));
        AddMesh(eye, Mesh::Sphere(), Material::Unlit(kInk));
    }
    auto* anim = root->AddComponent<Animator>();
    anim->target = model->transform();
    // The clip numbers are the values of "status": 0 idles, 1 claps, 2 turns and 3 jumps. CheerFor
    // relies on 3 being the cheer.
    anim->SetClip(0, Animations::Idle());
    anim->SetClip(1, Animations::Clap());
    anim->SetClip(2, Animations::Turn(30, 0.5f));
    anim->SetClip(3, Animations::CheerJump(0.45f, 0.5f));
    anim->SetInteger("status", status);
    return anim;
}

}  // namespace

TexturePtr MakeShowcasePage(int w, int h) {
    auto tex = std::make_shared<RenderTexture>(w, h, kPaper.ToColor32());
    tex->name = "ShowcasePage";
    auto blend = [&](int x, int y, Color c, float a) {
        // Mixes the colour into what is already drawn, so the heart's soft edge blends with paper
        // or a ruled line alike. Alpha is forced to 1 to keep the page opaque.
        Color base = Color::FromColor32(tex->GetPixel(x, y));
        tex->SetPixel(x, y, Color::Lerp(base, c, a).WithAlpha(1).ToColor32());
    };
    // Ruled lines below a coloured band along the top.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division sets the band's height: a page 325 high gets 27 rows, 0 to 26. The
            // first rule then falls on row 48 (27 + 21), and the next ones follow every 22 rows.
            if (y < h / 12)
                blend(x, y, kBand, 1);
            else if ((y - h / 12) % 22 == 21)
                blend(x, y, kRule, 1);
        }
    // The left half of a heart, its axis on the right edge; 3x3 samples per texel smooth it.
    float s = 0.42f * float(w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    // Moves each sample into the heart's own units, with hx = 0 on the right edge
                    // and hy growing upwards. On a 256 x 325 page one unit is 107.52 texels and hy
                    // = 0 lies near row 198. Since hx is negative across the page, only the left
                    // half is drawn.
                    float hx = (float(x) + (float(sx) + 0.5f) / 3 - float(w)) / s;
                    float hy = -(float(y) + (float(sy) + 0.5f) / 3 - 0.56f * float(h)) / s + 0.15f;
                    float q = hx * hx + hy * hy - 1;
                    // The heart curve is (x² + y² - 1)³ - x²y³ = 0, negative inside. The
                    // comparison yields 0 or 1, so inside counts the samples that hit.
                    inside += q * q * q - hx * hx * hy * hy * hy <= 0;
                }
            // The share of hits is the weight of the red: 4 of 9 samples inside give 4/9 heart
            // colour over the paper, and 9 give the full colour.
            if (inside) blend(x, y, kHeart, float(inside) / 9);
        }
    return tex;
}

void BuildShowcase(Scene& s) {
    // Camera and light.
    GameObject* cam = Object(s, "Main Camera", {0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->backgroundColor = kSky;
    GameObject* sun = Object(s, "Light", {0, 0, 0});
    sun->transform()->SetLocalEulerAngles({40, -35, 0});
    auto* light = sun->AddComponent<Light>();
    light->intensity = 0.75f;
    // Ambient is static, so this sets it for the Light class as a whole and not just for this
    // object.
    Light::ambient = Color(0.45f, 0.45f, 0.5f);

    // The 3D title.
    GameObject* title = Object(s, "Title", {0, 4.15f, 0});
    auto* titleText = title->AddComponent<TextMesh>();
    titleText->text = "Print Book";
    titleText->characterSize = 0.85f;
    titleText->fontSize = 96;
    titleText->color = kInk;
    titleText->font = Font::Bold();

    // The open book: a lit cover behind the drawing page and its mirrored print.
    GameObject* book = Object(s, "Book", {0, 1.45f, 0});
    GameObject* cover = Object(s, "Cover", {0, 0, 0.12f}, book->transform());
    // With a thickness of 0.2 around z 0.12, the front face lies at 0.02, just behind the pages at
    // 0, so the cover stays visible only around them and in the gap at the spine.
    cover->transform()->SetLocalScale({5.7f, 3.7f, 0.2f});
    AddMesh(cover, Mesh::Box(), Material::Lit(kCover));
    GameObject* drawing = Object(s, "DrawingPage", {-1.36f, 0, 0}, book->transform());
    drawing->transform()->SetLocalScale({2.6f, 3.3f, 1});
    auto* drawRenderer = AddMesh(drawing, Mesh::Quad(), Material::Unlit(Color::White(), MakeShowcasePage(256, 325)));
    GameObject* print = Object(s, "PrintPage", {1.36f, 0, 0}, book->transform());
    // The negative x scale mirrors the quad, which brings the half heart from the drawing's right
    // edge to the print's left edge, where the two halves meet.
    print->transform()->SetLocalScale({-2.6f, 3.3f, 1});
    auto* printRenderer = print->AddComponent<MeshRenderer>()->SetMesh(Mesh::Quad());
    printRenderer->SetMaterial(drawRenderer->GetMaterial());  // the very same material and texture

    // Confetti over the book.
    GameObject* confettiObj = Object(s, "Confetti", {0, 3.15f, -0.5f});
    auto* confetti = confettiObj->AddComponent<ParticleSystem>();
    confetti->loop = true;
    confetti->duration = 1.6f;
    // The burst opens a looping cycle of 1.6 seconds, and no piece lives longer than that, so one
    // shower has gone by the time the next begins.
    confetti->bursts = {{0, 22}};
    confetti->startLifetime = {1.2f, 1.6f};
    confetti->startSpeed = {1.8f, 3.0f};
    confetti->startSize = {0.12f, 0.22f};
    confetti->startRotation = {0, 360};
    confetti->angularVelocity = {-240, 240};
    confetti->spreadAngle = 58;
    confetti->gravityModifier = 0.6f;
    confetti->randomColor = true;
    confetti->startColor = kHeart;
    confetti->startColorMax = kSun;
    confetti->sprite = Sprite::Square();
    // A fixed seed keeps the confetti's random choices repeatable from run to run.
    confetti->randomSeed = 7;

    // A spinning lit box and a sun made of two sprites.
    GameObject* box = Object(s, "LitBox", {-2.05f, -1.3f, 0});
    box->transform()->SetLocalScale(glm::vec3(0.95f));
    // Spinner adds to y alone, so the tilt of -22 about x stays while the box turns.
    box->transform()->SetLocalEulerAngles({-22, 30, 0});
    AddMesh(box, Mesh::Box(), Material::Lit(kOrange));
    box->AddComponent<Spinner>();

    GameObject* sunObj = Object(s, "SunSprite", {2.05f, -1.3f, 0});
    auto* disc = sunObj->AddComponent<SpriteRenderer>();
    disc->sprite = Sprite::Circle();
    disc->color = kSun;
    sunObj->transform()->SetLocalScale(glm::vec3(0.95f));
    // The ring and the glow are set slightly further from the camera than the disc, which keeps
    // them behind it. Their scales multiply with the parent's 0.95, so the ring's 1.45 comes to
    // about 1.38 in the scene.
    GameObject* ring = Object(s, "SunRing", {0, 0, 0.01f}, sunObj->transform());
    ring->transform()->SetLocalScale(glm::vec3(1.45f));
    auto* ringSprite = ring->AddComponent<SpriteRenderer>();
    ringSprite->sprite = Sprite::Ring();
    ringSprite->color = kSun.WithAlpha(0.8f);
    GameObject* glow = Object(s, "SunGlow", {0, 0, 0.02f}, sunObj->transform());
    glow->transform()->SetLocalScale(glm::vec3(2.3f));
    auto* glowSprite = glow->AddComponent<SpriteRenderer>();
    glowSprite->sprite = Sprite::Disc();
    glowSprite->color = Color::White().WithAlpha(0.7f);

    // The audience.
    std::vector<Ref<Animator>> audience;
    // Shares its index with shirts and names, and also goes to the director as the states to
    // return to: the outer figures idle and the middle one claps.
    std::vector<int> rest = {0, 1, 0};
    const Color shirts[3] = {Color::Hex(0x5C80BC), Color::Hex(0x3AAFA9), Color::Hex(0xE56B6F)};
    const char* names[3] = {"FigureLeft", "FigureMiddle", "FigureRight"};
    // The figures stand 1.55 apart around the centre, at x -1.55, 0 and 1.55.
    for (int i = 0; i < 3; ++i)
        audience.push_back(AddFigure(s, names[i], {-1.55f + 1.55f * float(i), -3.15f, 0}, shirts[i], rest[size_t(i)]));

    // The user interface.
    GameObject* canvasObj = s.CreateUiObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    Transform* canvas = canvasObj->transform();

    // Anchor and pivot are both the top left corner, and y grows upwards, so {48, -48} leaves a
    // margin of 48 from the left and the top.
    GameObject* bar = UiObject(s, "TopBar", canvas, {0, 1}, {0, 1}, {48, -48}, {720, 150});
    auto* barImage = bar->AddComponent<Image>();
    barImage->color = Color::White().WithAlpha(0.92f);
    // Half the bar's height of 150, which makes its ends full half circles.
    barImage->cornerRadius = 75;
    GameObject* coin = UiObject(s, "Coin", bar->transform(), {0, 0.5f}, {0, 0.5f}, {28, 0}, {100, 100});
    auto* coinImage = coin->AddComponent<Image>();
    coinImage->sprite = Sprite::Circle();
    coinImage->color = kSun;
    GameObject* coinInner = UiObject(s, "CoinInner", coin->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {62, 62});
    auto* coinInnerImage = coinInner->AddComponent<Image>();
    coinInnerImage->sprite = Sprite::Ring();
    coinInnerImage->color = Color::Hex(0xE0A400);
    // The coin covers 28 to 128 across the bar, so text starting at 150 clears it by 22 and ends
    // at 690, inside the width of 720.
    GameObject* money = UiObject(s, "MoneyText", bar->transform(), {0, 0.5f}, {0, 0.5f}, {150, 0}, {540, 120});
    AddText(money, "1250", 84, kInk, TextAnchor::MiddleLeft, true);

    GameObject* badge = UiObject(s, "Badge", canvas, {1, 1}, {1, 1}, {-48, -48}, {150, 150});
    auto* badgeImage = badge->AddComponent<Image>();
    badgeImage->color = kHeart;
    badgeImage->cornerRadius = 40;
    GameObject* badgeText = UiObject(s, "BadgeText", badge->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, {150, 150});
    AddText(badgeText, "3", 90, Color::White(), TextAnchor::MiddleCenter, true);

    GameObject* hint = UiObject(s, "HintText", canvas, {0.5f, 0}, {0.5f, 0}, {0, 300}, {1100, 100});
    Text* hintText = AddText(hint, "Tap the button to cheer", 58, kInk, TextAnchor::MiddleCenter, false);

    // Standing 96 above the bottom edge and 176 high, the button ends at 272, below the hint that
    // starts at 300.
    GameObject* buttonObj = UiObject(s, "CheerButton", canvas, {0.5f, 0}, {0.5f, 0}, {0, 96}, {600, 176});
    auto* buttonImage = buttonObj->AddComponent<Image>();
    buttonImage->color = kOrange;
    buttonImage->cornerRadius = 88;
    auto* button = buttonObj->AddComponent<Button>();
    GameObject* buttonLabel = UiObject(s, "Label", buttonObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 176});
    AddText(buttonLabel, "Cheer!", 84, Color::White(), TextAnchor::MiddleCenter, true);

    auto* director = canvasObj->AddComponent<CheerDirector>();
    // The director gets its own copies of both lists, so the local vectors may go when this
    // function returns.
    director->audience = audience;
    director->restStates = rest;
    director->confetti = confetti;
    director->label = hintText;
    // The listener holds a checked reference instead of a raw pointer, so a press after the
    // director is gone does nothing.
    Ref<CheerDirector> ref = director;
    button->AddListener([ref] {
        if (ref) ref->Cheer();
    });
}
