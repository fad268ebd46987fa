/*
 * Simulates particles on the CPU in world space and turns the live ones into camera-facing quads
 * when a frame is gathered. Play() rewinds the cycle's clock; each Simulate() step moves and culls
 * what is alive, then emits from the steady rate and the due bursts through Emit(). Collect()
 * leaves the particles unchanged and appends six vertices for each to the frame's shared array,
 * once per camera. Since positions are in world space, moving the transform affects later births,
 * not particles already in flight.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace pb {

namespace {
// Unsigned wraparound is intended here. The sequence restarts with the program, so systems built
// in the same order get the same seeds.
uint32_t NextSeed() {
    static uint32_t counter = 0x9e3779b9u;
    counter = counter * 1664525u + 1013904223u;
    return counter;
}
}  // namespace

ParticleSystem::ParticleSystem() : rng(NextSeed()) {
    auto m = Material::Unlit();
    m->transparent = true;
    m->doubleSided = true;
    material = m;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    playing = false;
    particles.clear();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
    // With 0 the generator runs on from its last state, so a replay differs.
    if (randomSeed) rng.seed(randomSeed);
    playing = true;
    cycleTime = 0;
    rateCarry = 0;
    burstsDone = 0;
    // burstsDone is an index into this list, and Simulate() stops at the first burst not yet due,
    // so times must ascend. A list edited during play stays unsorted until the next Play().
    std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::Stop() { playing = false; }

void ParticleSystem::Clear() { particles.clear(); }

bool ParticleSystem::EmissionLeft() const {
    if (!playing) return false;
    if (loop) return rateOverTime > 0 || !bursts.empty();
    if (rateOverTime > 0 && cycleTime < duration) return true;
    for (size_t i = burstsDone; i < bursts.size(); ++i)
        if (bursts[i].count > 0 && bursts[i].time <= duration) return true;
    return false;
}

bool ParticleSystem::IsAlive() const { return !particles.empty() || EmissionLeft(); }

float ParticleSystem::Pick(Range r) {
    if (r.max <= r.min) return r.min;
    return std::uniform_real_distribution<float>(r.min, r.max)(rng);
}

// Works whether or not the system is playing. Particles beyond maxParticles are dropped, not
// postponed: Simulate() has already counted them as emitted.
void ParticleSystem::Emit(int count) {
    glm::mat4 world = transform()->LocalToWorldMatrix();
    glm::vec3 origin(world[3]);
    glm::vec3 axis = glm::normalize(glm::mat3(world) * (glm::length(direction) > 0 ? direction : glm::vec3(0, 1, 0)));
    // Two directions across the axis, for the cone.
    glm::vec3 side = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // side switches to x once the axis is within about 26 degrees of vertical, since the cross
    // product of near-parallel vectors is too short to normalize reliably.
    glm::vec3 u = glm::normalize(glm::cross(axis, side)), v = glm::cross(axis, u);
    float maxAngle = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < count && int(particles.size()) < maxParticles; ++i) {
        // Uniform over the spherical cap of the cone.
        float cosMax = std::cos(maxAngle);
        // Equal steps of cosine cover equal areas of a sphere; picking the angle evenly would
        // crowd particles around the axis. At 90 degrees cosT runs from 1 to 0, at 180 from 1 to
        // -1.
        float cosT = 1 - unit(rng) * (1 - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = unit(rng) * glm::two_pi<float>();
        glm::vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
        Particle p;
        p.position = origin + dir * (shapeRadius * unit(rng));
        p.velocity = dir * Pick(startSpeed);
        p.age = 0;
        // The floor keeps Collect() from dividing age by a zero lifetime.
        p.lifetime = std::max(0.01f, Pick(startLifetime));
        p.size = Pick(startSize);
        p.rotation = Pick(startRotation);
        p.spin = Pick(angularVelocity);
        p.color = randomColor ? Color::Lerp(startColor, startColorMax, unit(rng)) : startColor;
        particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    // Age and move the live particles first, so new ones start at their origin.
    glm::vec3 gravity(0, -9.81f * gravityModifier, 0);
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        // Clamped so that a long step stops a particle instead of reversing it: drag 4 with dt 0.5
        // would give a factor of -1.
        if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing) return;
    if (rateOverTime > 0) {
        // Without looping, only the part of the step inside duration counts. From 0.9 with dt 0.2
        // and duration 1 that is 0.1 s; at rate 25 this adds 2.5, so with no earlier carry 2 are
        // emitted and 0.5 is kept.
        float span = loop ? dt : std::max(0.0f, std::min(cycleTime + dt, duration) - cycleTime);
        rateCarry += span * rateOverTime;
        int n = int(rateCarry);
        rateCarry -= float(n);
        Emit(n);
    }
    // Bursts are due once the cycle's clock has reached their time.
    float d = std::max(duration, 1e-3f);
    cycleTime += dt;
    for (;;) {
        // One step may span several cycles. With d = 1 and the clock at 2.5, the passes finish the
        // first cycle, play the second and reach 0.5 in the third. The lower limit on d guarantees
        // an end, and bursts timed after d do not fire.
        float until = std::min(cycleTime, d);
        while (burstsDone < bursts.size() && bursts[burstsDone].time <= until) Emit(bursts[burstsDone++].count);
        if (cycleTime < d) break;
        if (!loop) {
            playing = false;
            break;
        }
        cycleTime -= d;
        burstsDone = 0;
    }
}

void ParticleSystem::Collect(std::vector<DrawItem>& out, RenderFrame& frame, const ViewInfo& view) {
    if (particles.empty()) return;
    DrawItem item = BaseItem(DrawKind::Particles);
    SpritePtr s = sprite ? sprite : Sprite::Disc();
    item.texture = s->texture;
    item.color = material ? material->color : Color::White();
    item.transparent = true;
    item.doubleSided = true;
    item.firstVertex = uint32_t(frame.particleVertices.size());
    // The whole system sorts as one item by its transform; its particles are not sorted among
    // themselves.
    item.depth = glm::dot(transform()->Position() - view.position, view.forward);
    for (const Particle& p : particles) {
        float t = p.age / p.lifetime;
        float size = shrink ? p.size * (1 - t) : p.size;
        Color c = p.color;
        // Full alpha until 60% of life, then linear: at t = 0.8 half is left.
        if (fadeOut && t > 0.6f) c.a *= std::max(0.0f, 1 - (t - 0.6f) / 0.4f);
        float a = glm::radians(p.rotation);
        glm::vec3 r = (view.right * std::cos(a) + view.up * std::sin(a)) * (size * 0.5f);
        glm::vec3 u = (view.up * std::cos(a) - view.right * std::sin(a)) * (size * 0.5f);
        ParticleVertex q[4] = {{p.position - r - u, {0, 0}, c},
                               {p.position + r - u, {1, 0}, c},
                               {p.position + r + u, {1, 1}, c},
                               {p.position - r + u, {0, 1}, c}};
        for (int k : {0, 1, 2, 0, 2, 3}) frame.particleVertices.push_back(q[k]);
    }
    item.vertexCount = uint32_t(frame.particleVertices.size()) - item.firstVertex;
    out.push_back(std::move(item));
}

}  // namespace pb
