#include "scene/LookBuild.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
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
    if (name == "Ledge") {
        mesh->SetSharedMaterial(look::Wood(look::kWood, FaceSize(o)));
    } else if (name == "LegLeft" || name == "LegRight" || name == "Mast") {
        mesh->SetSharedMaterial(look::Wood(look::kWood * 0.9f, FaceSize(o), true));
    } else if (name == "GalleryWall") {
        mesh->SetSharedMaterial(look::Plastered(look::kWall, FaceSize(o)));
    } else if (name == "Wainscot") {
        mesh->SetSharedMaterial(look::Wood(pb::Color::Hex(0xB07E52), FaceSize(o)));
    } else if (name == "Floor") {
        glm::vec3 s = o->transform()->LossyScale();
        mesh->SetSharedMaterial(look::Wood(look::kDarkWood, {s.x, s.z}));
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

}  // namespace

void DressGameScene(pb::Scene& s, const GameAssets& a) {
    for (const auto& o : s.Objects()) Dress(o.get(), a);

    if (auto* book = s.FindComponent<ReflectPrinter>(true); book && book->printMat) {
        look::AddPaperGrain(*book->printMat, {5.5f, 8.5f});
        book->printMat->color = look::kPaper;
        book->printMat->unlitReceivesShadows = true;
    }

    // A warm lamp from the upper left; soft shadows over the easel, the book and the rack.
    if (auto* light = s.FindComponent<pb::Light>(true)) {
        light->color = pb::Color(1.0f, 0.9f, 0.76f);
        light->intensity = 0.8f;
        light->shadows = true;
        light->shadowCenter = {0, -1, 1};
        light->shadowRadius = 9;
        light->shadowStrength = 0.55f;
        light->shadowSoftness = 4.0f;
        light->shadowResolution = 2048;
    }
    // A cooler fill than the lamp, so the warm light reads.
    pb::Light::ambient = pb::Color(0.5f, 0.49f, 0.52f);
    pb::Light::groundAmbient = pb::Color(0.34f, 0.31f, 0.32f);
    if (auto* cam = s.FindComponent<pb::Camera>(true)) cam->backgroundColor = look::kWall;
}
