#pragma once
#include "platform/engine/Component.h"
#include "platform/render/Color.h"
#include "platform/render/RenderFrame.h"

namespace pb {

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its +z, with +x right and +y up on screen.
// Screen points are pixels with the origin at the bottom left.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    // The narrowest screen shape (width / height) the view is framed for; 0: none. On narrower
    // screens the vertical angle widens so the horizontal one stays what it is at that shape.
    float fitAspect = 0;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor = Color::Hex(0x314D79);
    CameraClear clearFlags = CameraClear::SolidColor;
    float depth = 0;  // cameras draw in increasing depth

    // The camera that finger world points refer to: the enabled camera of least depth
    // (the earliest enabled among equals), or nullptr.
    static Camera* Main();
    static const std::vector<Camera*>& AllCameras();

    float Aspect() const;
    // The vertical angle the projection uses: fieldOfView, widened on screens narrower than fitAspect.
    float EffectiveFieldOfView() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // z of the result: distance in front of the camera along its view.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // screen.z: distance in front of the camera along its view.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The directional light: shines along its +z. The first enabled one is used.
class Light : public Component {
public:
    Color color = Color::White();
    float intensity = 1;
    // Light that reaches every lit surface, whatever its facing.
    static inline Color ambient = Color(0.42f, 0.42f, 0.45f);
    // From below; none (alpha 0): the same as ambient.
    static inline Color groundAmbient = Color(0, 0, 0, 0);

    // Soft shadows of opaque lit meshes on lit surfaces inside a box around shadowCenter.
    bool shadows = false;
    glm::vec3 shadowCenter{0};
    float shadowRadius = 10;
    float shadowStrength = 0.6f;
    float shadowSoftness = 1.5f;
    int shadowResolution = 1024;

    static Light* Main();
    glm::vec3 Direction() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pb
