#include "scene/LookBuild.h"

#include <string>

#include "painting/BrushEffecter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "scene/Look.h"
#include "stage/ReflectPrinter.h"

namespace {

const pb::Color kCover = pb::Color::Hex(0x8E2F3C);

pb::MeshRenderer* MeshOf(pb::GameObject* o) {
    return o ? o->GetComponent<pb::MeshRenderer>() : nullptr;
}

// The world size of a box part's front face (x by y), whatever its parents' scales.
glm::vec2 FaceSize(pb::GameObject* o) {
    glm::vec3 s = o->transform()->LossyScale();
    return {std::abs(s.x), std::abs(s.y)};
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

void Dress(pb::GameObject* o, const GameAssets& a) {
    pb::MeshRenderer* mesh = MeshOf(o);
    if (!mesh) return;
    const std::string& name = o->name;
    const pb::Color was = mesh->SharedMaterial() ? mesh->SharedMaterial()->color : pb::Color::White();
    if (name == "Ledge" || name == "TableTop" || name == "Stand") {
        mesh->SetSharedMaterial(look::Wood(look::kWood, FaceSize(o)));
    } else if (name == "TableFront") {
        mesh->SetSharedMaterial(look::Wood(look::kWood * 0.85f, FaceSize(o)));
    } else if (name == "LegLeft" || name == "LegRight" || name == "Mast") {
        mesh->SetSharedMaterial(look::Wood(look::kWood * 0.9f, FaceSize(o), true));
    } else if (name == "GalleryWall" || name == "Wainscot" || name == "Floor") {
        glm::vec3 s = o->transform()->LossyScale();
        pb::MaterialPtr m = name == "GalleryWall" ? look::Plastered(look::kWall, FaceSize(o))
                            : name == "Wainscot"  ? look::Wood(pb::Color::Hex(0xB07E52), FaceSize(o))
                                                  : look::Wood(look::kDarkWood, {s.x, s.z});
        // Far behind the stage: nothing there casts, and their own shadows would fill the map.
        m->castShadows = m->receiveShadows = false;
        mesh->SetSharedMaterial(m);
    } else if (name == "Cover") {
        mesh->SetSharedMaterial(look::Cloth(kCover, FaceSize(o)));
    } else if (name == "Spine") {
        mesh->SetSharedMaterial(look::Cloth(kCover * 0.78f, FaceSize(o)));
    } else if (name == "Tray") {
        mesh->SetSharedMaterial(look::Wood(pb::Color::Hex(0x8B5B3A), FaceSize(o)));
    } else if (name == "TrayLip") {
        mesh->SetSharedMaterial(look::Wood(pb::Color::Hex(0xA06C45), FaceSize(o)));
    } else if (StartsWith(name, "Page") && mesh->SharedMaterial()) {
        // Pages are lying boxes: their painted face spans z by y.
        glm::vec3 s = o->transform()->LossyScale();
        look::AddPaperGrain(*mesh->SharedMaterial(), {std::abs(s.z), std::abs(s.y)});
        mesh->SharedMaterial()->unlitReceivesShadows = true;
    } else if (name == "Handle") {
        mesh->SetMesh(look::BrushHandle());
        mesh->SetSharedMaterial(look::Lacquer(was, {0.3f, 2.2f}));
    } else if (name == "Ferrule") {
        mesh->SetMesh(look::BrushFerrule());
        mesh->SetSharedMaterial(look::Metal(look::kBrass));
    } else if (name == "Tip") {
        mesh->SetMesh(look::BrushBristles());
        auto m = pb::Material::Lit(was);  // the paint colour; the controller recolours it
        m->specular = 0.35f;
        m->shininess = 30;
        mesh->SetSharedMaterial(m);
    }
    (void)a;
}

// A child patch placed by world position, lying in the world's x-y plane (or rotated from it).
pb::Transform* WorldShadow(pb::Scene& s, const char* name, pb::Transform* parent, glm::vec3 world, glm::vec3 euler,
                 glm::vec2 size, float alpha) {
    pb::SpriteRenderer* r = look::AddContactShadow(s, name, parent, {0, 0, 0}, {0, 0, 0}, size, alpha);
    pb::Transform* t = r->transform();
    t->SetPosition(world);
    t->SetEulerAngles(euler);
    glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
    t->SetLocalScale(glm::vec3(size, 1) / glm::abs(ps));
    return t;
}

// Soft shadows where things rest or hover close: each brush on the page, the tray on the page,
// the book on the table. The page's face is where the brushes' tips touch.
void AddContactShadows(pb::Scene& s) {
    auto* page = s.FindComponent<pb::PaintableSurface>(true);
    const float pageZ = page ? page->transform()->Position().z : 0.6f;
    for (const char* name : {"Brush0", "Brush1"}) {
        pb::GameObject* brush = s.FindObject(name);
        if (!brush) continue;
        // On the brush's effect object: shown while the brush is in hand, never in the rack,
        // where the page is not behind it.
        pb::Transform* effect = nullptr;
        for (pb::Transform* c : brush->transform()->Children())
            if (c->gameObject()->name == "Effect") effect = c;
        if (!effect) continue;
        // A holder that undoes the effect's scale by its radius (set once in use); the patches
        // lie under it, drawn with the page, not over everything as the effect's own sprites.
        auto* effecter = effect->gameObject()->GetComponent<BrushEffecter>();
        const float rad = effecter && effecter->brushRad > 0 ? effecter->brushRad : 1.0f;
        pb::GameObject* holder = s.CreateObject("ContactShadows", effect);
        holder->transform()->SetLocalScale(glm::vec3(1 / rad));
        glm::vec3 tip = brush->transform()->Position();
        // The handle leans up and to the right; the lamp throws its shadow a little lower.
        for (pb::Transform* t :
             {WorldShadow(s, "ContactShadow", holder->transform(), {tip.x + 0.58f, tip.y + 1.2f, pageZ - 0.01f},
                          {0, 0, -14}, {0.42f, 2.7f}, 0.28f),
              WorldShadow(s, "TipShadow", holder->transform(), {tip.x + 0.12f, tip.y - 0.1f, pageZ - 0.011f},
                          {0, 0, 0}, {0.7f, 0.7f}, 0.3f)}) {
            // Placed while the effect is still unscaled; in use the holder's parents scale by 1.
            t->SetLocalPosition(t->LocalPosition() / rad);
            t->SetLocalScale(t->LocalScale() / rad);
        }
    }
    if (pb::GameObject* tray = s.FindObject("Tray")) {
        glm::vec3 c = tray->transform()->Position();
        WorldShadow(s, "ContactShadow", tray->transform()->Parent(), {c.x + 0.1f, c.y - 0.25f, pageZ - 0.012f},
                    {0, 0, 0}, {2.9f, 0.9f}, 0.35f);
    }
    if (pb::GameObject* book = s.FindObject("Book")) {
        // On the table top just in front of the pages.
        glm::vec3 spine = book->transform()->Position();
        WorldShadow(s, "ContactShadow", book->transform(), {spine.x, -3.985f, 0.2f}, {90, 0, 0},
                    {12.4f, 0.9f}, 0.4f);
    }
}

}  // namespace

void DressGameScene(pb::Scene& s, const GameAssets& a) {
    for (const auto& o : s.Objects()) Dress(o.get(), a);

    if (auto* book = s.FindComponent<ReflectPrinter>(true); book && book->printMat) {
        look::AddPaperGrain(*book->printMat, {5.5f, 8.5f});
        book->printMat->color = look::kPaper;
        book->printMat->unlitReceivesShadows = true;
    }

    // A warm lamp from the upper left. The shadow map stays off: on a software renderer its
    // sampling costs more than the whole frame did; baked contact shadows stand in (below).
    if (auto* light = s.FindComponent<pb::Light>(true)) {
        light->color = pb::Color(1.0f, 0.9f, 0.76f);
        light->intensity = 0.8f;
    }
    AddContactShadows(s);
    pb::Light::ambient = pb::Color(0.5f, 0.49f, 0.52f);
    pb::Light::groundAmbient = pb::Color(0.34f, 0.31f, 0.32f);
    if (auto* cam = s.FindComponent<pb::Camera>(true)) cam->backgroundColor = look::kWall;
}
