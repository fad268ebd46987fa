#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/Renderer.h"

namespace pb {

// Camera-facing particles. A system plays for `duration` seconds (again and again if it loops),
// emitting its bursts and its steady rate; each particle lives, moves and fades on its own.
class ParticleSystem : public Renderer {
public:
    struct Burst {
        float time = 0;  // seconds after the start of each cycle
        int count = 10;
    };
    struct Range {
        float min = 1, max = 1;
    };

    // Emission
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;   // plays each time it is enabled
    float rateOverTime = 0;    // particles per second
    std::vector<Burst> bursts;
    int maxParticles = 1000;

    // Each particle at birth
    Range startLifetime{1, 1};
    Range startSpeed{3, 5};
    Range startSize{0.2f, 0.3f};    // scene units across
    Range startRotation{0, 0};      // degrees
    Range angularVelocity{0, 0};    // degrees per second
    Color startColor = Color::White();
    Color startColorMax = Color::White();  // with randomColor, each particle picks between the two
    bool randomColor = false;
    glm::vec3 direction{0, 1, 0};   // local, the centre of the emission cone
    float spreadAngle = 180;        // half-angle of the cone in degrees; 180 emits everywhere
    float shapeRadius = 0;          // particles start within this distance of the origin

    // Over each particle's life
    float gravityModifier = 0;      // 1 = 9.81 units/s^2 downwards
    float drag = 0;                 // fraction of speed lost per second
    bool fadeOut = true;            // alpha falls to 0 over the last part of life
    bool shrink = false;            // size falls to 0 over the life

    SpritePtr sprite;               // none: a soft disc
    uint32_t randomSeed = 0;        // not 0: every Play() repeats the same particles

    ParticleSystem();

    void Play();         // starts a new cycle from the beginning
    void Stop();         // stops emitting; live particles run out
    void Clear();        // removes every live particle
    void Emit(int count);
    bool IsPlaying() const { return playing; }
    // Live particles, or emission still to come.
    bool IsAlive() const;
    int ParticleCount() const { return int(particles.size()); }
    void Simulate(float dt);

    void Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) override;

    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age, lifetime, size, rotation, spin;
        Color color;
    };
    const std::vector<Particle>& Particles() const { return particles; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Pick(Range r);
    bool EmissionLeft() const;

    std::vector<Particle> particles;
    std::mt19937 rng;  // separate from the game's random numbers: effects do not shift game rolls
    bool playing = false;
    float cycleTime = 0;
    float rateCarry = 0;
    size_t burstsDone = 0;  // bursts of the current cycle already emitted
};

}  // namespace pb
