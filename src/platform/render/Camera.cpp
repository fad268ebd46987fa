/*
 * Converts between world space and screen pixels for cameras, and keeps the lists of enabled
 * cameras and lights in RenderSystem. The widened field of view feeds both the projection and
 * ScreenToWorldPoint, so drawing and picking agree on narrow screens.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

namespace pb {

Camera* Camera::Main() {
    Camera* best = nullptr;
    for (Camera* c : RenderSystem::Get().cameras)
        if (!best || c->depth < best->depth) best = c;
    return best;
}

const std::vector<Camera*>& Camera::AllCameras() {
    return RenderSystem::Get().cameras;
}

void Camera::OnEnable() {
    RenderSystem::Get().cameras.push_back(this);
}
void Camera::OnDisable() {
    std::erase(RenderSystem::Get().cameras, this);
}

float Camera::Aspect() const {
    return float(Screen::Width()) / float(Screen::Height());
}

float Camera::EffectiveFieldOfView() const {
    float aspect = Aspect();
    if (fitAspect <= 0 || aspect >= fitAspect) return fieldOfView;
    // Keeps tan(half angle) * aspect constant, which fixes the horizontal view. With 60 degrees,
    // fitAspect 1 and aspect 0.5, the tangent doubles from 0.577 to 1.155 and the angle becomes
    // about 98 degrees.
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f) * fitAspect / aspect;
    return glm::degrees(2 * std::atan(tanHalf));
}

glm::mat4 Camera::ViewMatrix() const {
    // Position and rotation only: the camera's scale does not distort the view.
    glm::mat4 world =
        glm::translate(glm::mat4(1), transform()->Position()) * glm::mat4_cast(transform()->Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(EffectiveFieldOfView()), Aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec4 v = ViewMatrix() * glm::vec4(world, 1);
    glm::vec4 c = ProjectionMatrix() * v;
    // w is 0 for a point in the camera's own plane, where the division below has no result.
    if (c.w == 0) return {0, 0, v.z};
    glm::vec2 ndc = glm::vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * float(Screen::Width()), (ndc.y * 0.5f + 0.5f) * float(Screen::Height()),
            v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    float tanHalf = std::tan(glm::radians(EffectiveFieldOfView()) * 0.5f);
    glm::vec2 ndc(screen.x / float(Screen::Width()) * 2 - 1, screen.y / float(Screen::Height()) * 2 - 1);
    // Half the view's height at distance z is tanHalf * z. On a screen 1000 pixels wide, x = 750
    // gives ndc 0.5, halfway from the centre to the right edge.
    glm::vec3 local(ndc.x * tanHalf * Aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
    return transform()->Position() + transform()->Rotation() * local;
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    glm::vec3 origin = transform()->Position();
    // Any positive distance gives the same ray; 1 keeps the point apart from the origin, so the
    // difference can be normalized.
    glm::vec3 p = ScreenToWorldPoint({screen, 1});
    return {origin, glm::normalize(p - origin)};
}

Light* Light::Main() {
    auto& l = RenderSystem::Get().lights;
    return l.empty() ? nullptr : l.front();
}

glm::vec3 Light::Direction() const {
    return transform()->Forward();
}

void Light::OnEnable() {
    RenderSystem::Get().lights.push_back(this);
}
void Light::OnDisable() {
    std::erase(RenderSystem::Get().lights, this);
}

}  // namespace pb
