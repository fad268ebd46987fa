/*
 * Draws a RenderFrame with OpenGL ES 3: the shadow map first, then the camera passes in order,
 * then the overlay. Draw targets a visible window, or an offscreen framebuffer when drawEveryFrame
 * asks for it; Capture renders offscreen and reads the pixels back. Each item picks a shader
 * variant by its feature bits, and its texture and mesh are uploaded on first use and again after
 * a change. Their handles sit on the Texture2D and Mesh objects, while Impl records which ones it
 * uploaded. The GL context must be current for all of this.
 */
#include "platform/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Log.h"

namespace pb {

namespace {

// One vertex shader serves all the fragment variants. uUvTransform holds a scale in xy and an
// offset in zw: uv 1 with scale 0.5 and offset 0.25 becomes 0.75. vRawUv stays untransformed for
// the detail texture, and vLocal carries the position that the rounded-rectangle code multiplies
// by uRectSize.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec2 vRawUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vWorld;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vRawUv = aUv;
    vColor = aColor;
    vLocal = aPos.xy;
    vWorld = (uModel * vec4(aPos, 1.0)).xyz;
}
)";

// Built once per set of features (the defines in front), so that every fragment runs only the
// code its draw needs: software renderers run both sides of a branch.
const char* kFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec2 vRawUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
#if DETAIL
uniform sampler2D uDetail;
uniform vec2 uDetailScale;
#endif
#if LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGround;
#endif
#if SPECULAR
uniform vec3 uCameraPos;
uniform float uSpecular;
uniform float uShininess;
#endif
#if SHADOW
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMat;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uNormalOffset;
#endif
#if ROUNDED
uniform vec2 uRectSize;
uniform float uRadius;
uniform float uSoftness;
#endif
out vec4 fragColor;

#if SHADOW
// Share of the light that reaches this point: a few hardware-filtered taps around it.
float Visibility(vec3 n) {
    vec4 ls = uShadowMat * vec4(vWorld + n * uNormalOffset, 1.0);
    vec3 p = ls.xyz / ls.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Two taps, each a filtered 2 x 2 comparison, a softness apart; the map itself is coarse
    // enough that its filtering blurs the edge.
    float o = uShadowTexel;
    float sum = texture(uShadowMap, p + vec3(-o, -o * 0.5, 0.0));
    sum += texture(uShadowMap, p + vec3(o, o * 0.5, 0.0));
    return sum * 0.5;
}
#endif

void main() {
    // Texel row 0 is the top of a picture; uv (0, 0) its bottom left.
    vec4 c = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * uColor * vColor;
#if DETAIL
    c.rgb *= texture(uDetail, vRawUv * uDetailScale).rgb * 2.0;
#endif
#if LIT || SHADOW
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
#if SHADOW
    float shade = 1.0 - uShadowStrength * (1.0 - Visibility(n));
#else
    float shade = 1.0;
#endif
#if LIT
    vec3 l = -uLightDir;
    // Wrapped diffuse: the terminator falls off softly, as under a lamp shade.
    float d = clamp((dot(n, l) + 0.25) / 1.25, 0.0, 1.0);
    vec3 ambient = mix(uGround, uAmbient, n.y * 0.5 + 0.5);
    vec3 lit = c.rgb * (ambient + uLightColor * (d * shade));
#if SPECULAR
    vec3 h = normalize(l + normalize(uCameraPos - vWorld));
    lit += uLightColor * (uSpecular * pow(max(dot(n, h), 0.0), uShininess) * shade);
#endif
    c.rgb = lit;
#else
    c.rgb *= shade;
#endif
#if ROUNDED
    vec2 p = vLocal * uRectSize;
    vec2 q = abs(p) - (uRectSize * 0.5 - uRadius);
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    if (uSoftness > 0.0) {
        c.a *= smoothstep(0.0, 1.0, clamp(-dist / uSoftness, 0.0, 1.0));
    } else {
        float aa = max(fwidth(dist), 1e-4);
        c.a *= clamp(0.5 - dist / aa, 0.0, 1.0);
    }
#endif
    fragColor = c;
}
)";

// Position uses location 0 here as in the main shader, so the same vertex arrays work in the
// shadow pass.
const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

// Writes no color: the shadow pass needs only the depth that the rasterizer stores by itself.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// A shader that fails to compile is logged and its name still returned; the link that follows then
// fails and is logged as well.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("render: shader does not compile: ") + log);
    }
    return s;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here, and GL frees it together
    // with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) Log::Error("render: shader program does not link");
    return program;
}

}  // namespace

// Holds the GL objects and the state carried between calls: cached programs, uploaded resources,
// the shadow map and the offscreen targets. Its methods assume that the context in which Init ran
// is current.
struct GlBackend::Impl {
    // The backend whose context owns the uploaded textures and meshes.
    static inline Impl* current = nullptr;
    // Points back without owning; the upload and draw counters are kept there.
    GlBackend* owner;
    // One program per set of fragment features, linked on first use.
    enum Feature : uint32_t { kLit = 1, kDetail = 2, kShadow = 4, kSpecular = 8, kRounded = 16 };
    // A linked variant with its uniform locations. A uniform that the variant does not use has
    // location -1, which the glUniform calls ignore, so shared values can be set without asking
    // which features are on.
    struct Program {
        GLuint id = 0;
        GLint uMvp, uModel, uNormalMat, uUvTransform, uTex, uColor, uDetail, uDetailScale, uLightDir, uLightColor,
            uAmbient, uGround, uCameraPos, uSpecular, uShininess, uShadowMap, uShadowMat, uShadowStrength,
            uShadowTexel, uNormalOffset, uRectSize, uRadius, uSoftness;
        // Starts at 0, while Render raises frameNumber before the first draw, so a new program
        // always gets its shared uniforms.
        uint64_t frameSet = 0;  // the frame whose shared uniforms it holds
    };
    std::unordered_map<uint32_t, Program> programs;
    // Points into programs. An unordered_map keeps its elements in place when it grows, so adding
    // a variant does not break this pointer.
    Program* currentProgram = nullptr;
    uint64_t frameNumber = 0;
    // Borrowed from the caller of Render, and meant to be read only while that call runs.
    const RenderFrame* drawing = nullptr;
    Program& ProgramFor(uint32_t features);
    void Use(uint32_t features);
    // The light's depth from above the stage, for soft shadows.
    GLuint depthProgram = 0, shadowFbo = 0, shadowTex = 0;
    GLint uDepthMvp = -1;
    int shadowSize = 0;
    bool shadowOn = false;
    // Takes world positions to the light's clip space. The shadow pass draws with it and the main
    // pass looks up with it, so both must use the same matrix within a frame.
    glm::mat4 shadowMat{1};
    glm::vec3 cameraPos{0};
    // One white texel, bound when an item has no texture: sampling it multiplies the color by 1.
    GLuint white = 0;
    GLuint particleVao = 0, particleVbo = 0;
    // Bytes allocated for the particle buffer, not the bytes in use.
    size_t particleCapacity = 0;
    // Plain pointers without ownership. An object has to leave its set before it is destroyed,
    // because Shutdown goes through both sets and writes to the objects.
    std::unordered_set<Texture2D*> textures;
    std::unordered_set<Mesh*> meshes;
    struct MeshGpu {
        GLuint vao, vbo, ibo;
        GLsizei count;
    };
    std::vector<MeshGpu> meshSlots{MeshGpu{}};  // slot 0 unused: handle 0 means none
    // Offscreen targets: multisampled drawing, single-sampled resolve for reading back.
    GLuint msFbo = 0, msColor = 0, msDepth = 0, fbo = 0, color = 0, depth = 0;
    int targetW = 0, targetH = 0, targetSamples = -1;

    void Init();
    void Shutdown();
    GLuint TextureName(Texture2D* t);
    const MeshGpu& MeshFor(Mesh* m);
    void EnsureTarget(int w, int h, int samples);
    void Render(const RenderFrame& frame, GLuint target, int w, int h);
    void DrawItem(const pb::DrawItem& d, const glm::mat4& viewProj, const LightState& light, bool ui);
    void RenderShadowMap(const RenderFrame& frame);
};

void GlBackend::Impl::Init() {
    depthProgram = Link(kDepthVertex, kDepthFragment);
    uDepthMvp = glGetUniformLocation(depthProgram, "uMvp");

    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps, and without them this texture would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    // The vertex array remembers the layout below and the buffer bound at each
    // glVertexAttribPointer call, so the buffer is bound first. Its storage can come later, when
    // Render has particles to send. Location 1 stays off because no normals are supplied.
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          (void*)offsetof(ParticleVertex, position));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          (void*)offsetof(ParticleVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          (void*)offsetof(ParticleVertex, color));
    glBindVertexArray(0);

    current = this;
    // The hook looks up current when it runs instead of capturing this backend, so it does nothing
    // once no backend is active.
    Texture2D::gpuRelease = [](Texture2D* t) {
        if (!current) return;
        GLuint name = t->gpuHandle;
        glDeleteTextures(1, &name);
        current->textures.erase(t);
        t->gpuHandle = 0;
    };
    Mesh::gpuRelease = [](Mesh* m) {
        if (!current || m->gpuHandle >= current->meshSlots.size()) return;
        MeshGpu& g = current->meshSlots[m->gpuHandle];
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        // A zero vertex array marks the slot as free, and MeshFor looks for that when it needs
        // one.
        g = {};
        current->meshes.erase(m);
        m->gpuHandle = 0;
    };
}

void GlBackend::Impl::Shutdown() {
    // Objects outliving the context must upload again into any later one.
    for (Texture2D* t : textures) {
        GLuint name = t->gpuHandle;
        glDeleteTextures(1, &name);
        t->gpuHandle = 0;
        t->MarkAllChanged();
    }
    textures.clear();
    for (Mesh* m : meshes) {
        MeshGpu& g = meshSlots[m->gpuHandle];
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        m->gpuHandle = 0;
        m->gpuVersion = 0;
    }
    meshes.clear();
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &particleVbo);
    glDeleteVertexArrays(1, &particleVao);
    // GL ignores the name 0 in deletes, so targets that were never created need no check.
    GLuint fbos[2] = {msFbo, fbo}, rbos[4] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbos);
    for (auto& [features, p] : programs) glDeleteProgram(p.id);
    programs.clear();
    currentProgram = nullptr;
    glDeleteProgram(depthProgram);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    // Only the backend that is current removes the hooks; if a later one has installed its own,
    // they stay in place.
    if (current == this) {
        current = nullptr;
        Texture2D::gpuRelease = nullptr;
        Mesh::gpuRelease = nullptr;
    }
}

// Returns the GL name for a texture after bringing its contents up to date. It also binds that
// texture on the active unit, so a caller must select the unit before calling.
GLuint GlBackend::Impl::TextureName(Texture2D* t) {
    if (!t) return white;
    if (t->gpuHandle == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels());
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        // The full upload covers every change noted so far, so the pending rectangle is taken and
        // dropped; otherwise the next draw would send it again.
        t->TakeChangedRect();
        t->gpuHandle = name;
        textures.insert(t);
        owner->stats.uploadBytes += t->ByteSize();
        ++owner->stats.uploads;
        return name;
    }
    glBindTexture(GL_TEXTURE_2D, t->gpuHandle);
    TexRect r = t->TakeChangedRect();
    if (!r.Empty()) {
        // Only the changed rectangle goes up, read straight out of the whole picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // These settings let GL pick the rectangle out of the full picture. For a width of 256 and
        // a 32 x 4 rectangle at (16, 8), reading starts at texel 8 * 256 + 16 = 2064 and steps 256
        // texels per row, and 32 * 4 * 4 = 512 bytes are counted.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t->Width());
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        t->Pixels());
        // Unpack settings belong to the context and would shift the next full upload if left as
        // they are.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        // The partial upload changes only the largest level, so the smaller ones are rebuilt from
        // it.
        if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        owner->stats.uploadBytes += uint64_t(r.width) * uint64_t(r.height) * 4;
        ++owner->stats.uploads;
    }
    return t->gpuHandle;
}

// Creates the buffers on first use and refills them whenever the mesh's version differs from the
// uploaded one. The reference points into meshSlots, and a later call that adds a slot can move
// that storage, so use it before asking for another mesh.
const GlBackend::Impl::MeshGpu& GlBackend::Impl::MeshFor(Mesh* m) {
    if (m->gpuHandle == 0) {
        MeshGpu g{};
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The index buffer binding is stored in the vertex array, so drawing later needs only the
        // array bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
        glBindVertexArray(0);
        // Reuse a free slot if there is one.
        size_t slot = 0;
        // The search starts at 1 to leave slot 0 alone and stops at the first free slot, because
        // slot is then no longer 0.
        for (size_t i = 1; i < meshSlots.size() && !slot; ++i)
            if (meshSlots[i].vao == 0) slot = i;
        if (!slot) {
            slot = meshSlots.size();
            meshSlots.push_back({});
        }
        meshSlots[slot] = g;
        m->gpuHandle = uint32_t(slot);
        m->gpuVersion = 0;
        meshes.insert(m);
    }
    MeshGpu& g = meshSlots[m->gpuHandle];
    if (m->gpuVersion != m->Version()) {
        // Binding the vertex array also selects this mesh's index buffer. The vertex buffer
        // binding is not part of that state, so it is bound separately.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.count = GLsizei(m->indices.size());
        m->gpuVersion = m->Version();
    }
    return g;
}

// Makes the framebuffers for offscreen drawing and keeps them until the size or the sample count
// changes. A msFbo of 0 afterwards tells Draw and Capture to use the plain framebuffer directly.
void GlBackend::Impl::EnsureTarget(int w, int h, int samples) {
    if (w == targetW && h == targetH && samples == targetSamples && fbo) return;
    GLuint fbos[2] = {msFbo, fbo}, rbos[4] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbos);
    // The plain target is always made again below, but the multisampled one may not be, and a
    // stale name would look like a usable framebuffer.
    msFbo = msColor = msDepth = 0;
    auto makeRbo = [&](GLenum format, int s) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (s > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        return rb;
    };
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    color = makeRbo(GL_RGBA8, 0);
    depth = makeRbo(GL_DEPTH_COMPONENT24, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("render: offscreen target incomplete");
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Limited to what the driver offers: a request for 8 samples where the maximum is 4 gives
        // 4.
        int s = std::min(samples, int(maxSamples));
        if (s > 0) {
            glGenFramebuffers(1, &msFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
            msColor = makeRbo(GL_RGBA8, s);
            msDepth = makeRbo(GL_DEPTH_COMPONENT24, s);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Warning("render: no multisampled target, drawing without");
                glDeleteFramebuffers(1, &msFbo);
                // Drawing falls back to the plain target. The two multisampled renderbuffers keep
                // their names and are deleted on the next rebuild or at shutdown.
                msFbo = 0;
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Stores the count that was asked for, not the limited one, so a request above the driver's
    // maximum still matches next time and does not rebuild the targets.
    targetW = w, targetH = h, targetSamples = samples;
}

// Returns the program for a set of feature bits, building it on first use. Bits 1 and 4 together,
// for example, set LIT and SHADOW to 1 and the other three to 0.
GlBackend::Impl::Program& GlBackend::Impl::ProgramFor(uint32_t features) {
    auto it = programs.find(features);
    if (it != programs.end()) return it->second;
    // GLSL ES wants the version line before everything else, so it leads the text and the defines
    // follow. Features that are off are defined as 0, because an undefined name in #if is an error
    // there.
    std::string defines = "#version 300 es\n";
    auto define = [&](const char* name, bool on) { defines += std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
    define("LIT", features & kLit);
    define("DETAIL", features & kDetail);
    define("SHADOW", features & kShadow);
    define("SPECULAR", features & kSpecular);
    define("ROUNDED", features & kRounded);
    const std::string fragment = defines + kFragment;
    Program p;
    p.id = Link(kVertex, fragment.c_str());
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.uMvp = loc("uMvp"), p.uModel = loc("uModel"), p.uNormalMat = loc("uNormalMat");
    p.uUvTransform = loc("uUvTransform"), p.uTex = loc("uTex"), p.uColor = loc("uColor");
    p.uDetail = loc("uDetail"), p.uDetailScale = loc("uDetailScale"), p.uLightDir = loc("uLightDir");
    p.uLightColor = loc("uLightColor"), p.uAmbient = loc("uAmbient"), p.uGround = loc("uGround");
    p.uCameraPos = loc("uCameraPos"), p.uSpecular = loc("uSpecular"), p.uShininess = loc("uShininess");
    p.uShadowMap = loc("uShadowMap"), p.uShadowMat = loc("uShadowMat"), p.uShadowStrength = loc("uShadowStrength");
    p.uShadowTexel = loc("uShadowTexel"), p.uNormalOffset = loc("uNormalOffset"), p.uRectSize = loc("uRectSize");
    p.uRadius = loc("uRadius"), p.uSoftness = loc("uSoftness");
    return programs.emplace(features, p).first->second;
}

// Makes the variant current and, on its first use in a frame, sets the values that all its draws
// share. Uniforms stay with their program, so switching away and back within the frame costs no
// second upload.
void GlBackend::Impl::Use(uint32_t features) {
    Program& p = ProgramFor(features);
    if (currentProgram != &p) {
        glUseProgram(p.id);
        currentProgram = &p;
    }
    if (p.frameSet == frameNumber) return;
    // What every draw of this frame shares.
    p.frameSet = frameNumber;
    // Texture units are fixed for all variants: 0 for the picture, 1 for the detail texture, 2 for
    // the shadow map.
    glUniform1i(p.uTex, 0);
    glUniform1i(p.uDetail, 1);
    glUniform1i(p.uShadowMap, 2);
    const LightState& light = drawing->light;
    // Without a light the color is black, which removes the diffuse and specular parts and leaves
    // lit surfaces with the ambient light.
    Color lc = light.present ? light.color * light.intensity : Color::Black();
    glUniform3f(p.uLightDir, light.direction.x, light.direction.y, light.direction.z);
    glUniform3f(p.uLightColor, lc.r, lc.g, lc.b);
    glUniform3f(p.uAmbient, light.ambient.r, light.ambient.g, light.ambient.b);
    glUniform3f(p.uGround, light.ground.r, light.ground.g, light.ground.b);
    if (shadowOn) {
        const float r = std::max(light.shadowRadius, 0.01f);
        glUniformMatrix4fv(p.uShadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat));
        glUniform1f(p.uShadowStrength, light.shadowStrength);
        // Distance between taps as a share of the map's width: a softness of 1.5 on a 1024 map
        // gives about 0.0015.
        glUniform1f(p.uShadowTexel, light.shadowSoftness / float(shadowSize));
        // 2 * r / size is the width of one shadow texel in world units. Radius 10 and size 1024
        // give 0.0195, so the lookup moves about 0.029 along the normal, which keeps a surface
        // from shadowing itself.
        glUniform1f(p.uNormalOffset, 2 * r / float(shadowSize) * 1.5f);
    }
}

// Draws one item of a camera pass or of the overlay. It sets blending, depth writes and culling
// for each item, so an item does not inherit those switches from the one before. For the overlay
// it ignores the lighting, shadow and onTop settings.
void GlBackend::Impl::DrawItem(const pb::DrawItem& d, const glm::mat4& viewProj, const LightState& light,
                               bool ui) {
    const bool lit = d.lit && !ui;
    const bool rounded = ui && (d.cornerRadius > 0 || d.softness > 0);
    // An unlit item can still receive shadows, and the shader then darkens its plain color.
    // Specular needs lighting, so its bit is set only together with kLit.
    uint32_t features = (lit ? kLit : 0u) | (d.detailTexture ? kDetail : 0u) |
                        (!ui && shadowOn && d.receiveShadows ? kShadow : 0u) |
                        (lit && d.specular > 0 ? kSpecular : 0u) | (rounded ? kRounded : 0u);
    Use(features);
    const Program& p = *currentProgram;
    (void)light;
    glm::mat4 mvp = viewProj * d.model;
    glUniformMatrix4fv(p.uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(d.model));
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale: a scale
    // of (2, 1, 1) halves the normal's x instead of doubling it. The fragment shader restores the
    // length.
    glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(d.model));
    glUniformMatrix3fv(p.uNormalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(p.uUvTransform, 1, glm::value_ptr(d.uvTransform));
    glUniform4f(p.uColor, d.color.r, d.color.g, d.color.b, d.color.a);
    if (features & kSpecular) {
        glUniform3f(p.uCameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
        glUniform1f(p.uSpecular, d.specular);
        glUniform1f(p.uShininess, d.shininess);
    }
    if (features & kDetail) {
        glUniform2f(p.uDetailScale, d.detailScale.x, d.detailScale.y);
        // TextureName binds while it works, so the detail unit has to be active before it is
        // called.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, TextureName(d.detailTexture.get()));
    }
    // Radius and softness are measured in the units of rectSize. With softness 10, a point 5
    // inside the edge gets half the alpha and the fade ends 10 inside. With softness 0 the edge is
    // smoothed over about one pixel.
    if (rounded) {
        glUniform2f(p.uRectSize, d.rectSize.x, d.rectSize.y);
        glUniform1f(p.uRadius, d.cornerRadius);
        glUniform1f(p.uSoftness, d.softness);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureName(d.texture.get()));

    if (!ui) {
        // While the depth test is off GL writes no depth either, whatever the mask below says, so
        // such an item does not hide later ones.
        if (d.onTop)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
    }
    // Blended items are still tested against opaque ones but store no depth, so one does not cut
    // away another drawn after it. How they overlap therefore depends on their order in the list.
    if (d.transparent || ui) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (d.doubleSided || ui) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // A mirrored transform turns faces inside out: swap which winding is front.
        glFrontFace(d.mirrored ? GL_CW : GL_CCW);
    }
    ++owner->stats.drawCalls;
    if (d.kind == DrawKind::Particles) {
        // All the particles of a frame share the buffer that Render filled, and each item draws
        // its own range of it.
        glBindVertexArray(particleVao);
        glDrawArrays(GL_TRIANGLES, GLint(d.firstVertex), GLsizei(d.vertexCount));
        glBindVertexArray(0);
        return;
    }
    Mesh* mesh = d.mesh ? d.mesh.get() : Mesh::Quad().get();
    const MeshGpu& g = MeshFor(mesh);
    // Mesh vertex arrays supply no color, so the shader reads this constant. GL's initial value is
    // black, which would turn every mesh black.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// Decides whether the frame has shadows and, if so, draws the casters' depth as seen from the
// light. It sets shadowOn and shadowMat, which Use and DrawItem rely on later in the frame. The
// check for empty passes also protects the access to the first pass below.
void GlBackend::Impl::RenderShadowMap(const RenderFrame& frame) {
    const LightState& light = frame.light;
    shadowOn = light.present && light.shadows && !frame.passes.empty();
    if (!shadowOn) return;
    // A request for 8192 is cut to 4096, and anything under 64 is raised to 64.
    const int size = std::clamp(light.shadowResolution, 64, 4096);
    if (size != shadowSize || !shadowTex) {
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTex);
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup returns whether the point is at most as far from the light
        // as the stored depth, so 1 means lit. Together with linear filtering, each tap blends the
        // results of neighboring texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        // The framebuffer has only a depth attachment, so color output and reading are switched
        // off for it.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("render: no shadow map on this device, drawing without shadows");
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowTex);
            shadowFbo = shadowTex = 0;
        }
        shadowSize = size;
    }
    if (!shadowTex) {
        shadowOn = false;
        return;
    }
    // An orthographic view along the light over the box around the centre.
    const float r = std::max(light.shadowRadius, 0.01f);
    const glm::vec3 dir = light.direction;
    // lookAt needs an up vector that is not parallel to the view. A light pointing straight down
    // would line up with y, so z takes over when the direction is nearly vertical.
    const glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye sits 2r before the centre and the depth range is 4r, which puts the centre in the
    // middle. With r = 10 the map covers 20 x 20 units across and 20 units in front of and behind
    // the centre.
    const glm::mat4 view = glm::lookAt(light.shadowCenter - dir * (2 * r), light.shadowCenter, up);
    const glm::mat4 proj = glm::ortho(-r, r, -r, r, 0.0f, 4 * r);
    shadowMat = proj * view;

    // The map must not stay bound for sampling while it is drawn into.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glUseProgram(depthProgram);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask, so depth writes must be on before the clear below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin boxes and planes cast from either side
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep faces, so that rounding
    // does not make a surface shadow itself.
    glPolygonOffset(2.0f, 4.0f);
    // Casters come from the first camera pass alone; later passes can receive these shadows but
    // add none. Particles are skipped because they have no mesh to draw here.
    for (const pb::DrawItem& d : frame.passes.front().items) {
        if (!d.castShadows || d.kind != DrawKind::Mesh) continue;
        glm::mat4 mvp = shadowMat * d.model;
        glUniformMatrix4fv(uDepthMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        const MeshGpu& g = MeshFor(d.mesh ? d.mesh.get() : Mesh::Quad().get());
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    // Left on, the offset would shift the depth of the normal passes too.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws a whole frame into the given framebuffer. The shadow map goes first because it binds its
// own framebuffer, viewport and program, which the lines after it replace.
void GlBackend::Impl::Render(const RenderFrame& frame, GLuint target, int w, int h) {
    RenderShadowMap(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    // A new number makes the shared uniforms of all cached programs out of date, even when the
    // same frame is rendered twice.
    ++frameNumber;
    drawing = &frame;
    // The shadow pass may have bound its own program without going through Use, so the remembered
    // one can no longer be relied on.
    currentProgram = nullptr;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
    // Alpha has its own factors so that an opaque target stays opaque: drawing 0.5 over 1 gives
    // 0.5 + 0.5 * 1 = 1, where the color factors would give 0.75. Capture reads this alpha back.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    // Gives the target a defined black start for frames without passes or with passes that clear
    // nothing.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!frame.particleVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        size_t bytes = frame.particleVertices.size() * sizeof(ParticleVertex);
        if (bytes > particleCapacity) {
            // Takes twice what is needed, so small increases reuse the storage: after a frame of
            // 1000 bytes, one of 1800 still fits. The buffer is not made smaller again.
            particleCapacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), frame.particleVertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    for (const CameraPass& pass : frame.passes) {
        if (pass.clear == CameraClear::SolidColor) {
            glDepthMask(GL_TRUE);
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClear::DepthOnly) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glm::mat4 viewProj = pass.projection * pass.view;
        // The last column of the inverted view matrix is the camera's world position, which the
        // specular term needs.
        cameraPos = glm::vec3(glm::inverse(pass.view)[3]);
        for (const pb::DrawItem& d : pass.items) DrawItem(d, viewProj, frame.light, false);
    }

    glDisable(GL_DEPTH_TEST);
    // Maps the overlay in units of the frame's own size, with the origin at the bottom left. If
    // the target is larger the overlay scales along: a frame 1000 wide on a 2000 pixel target gets
    // 2 pixels per unit.
    glm::mat4 screen = glm::ortho(0.0f, float(frame.width), 0.0f, float(frame.height), -1.0f, 1.0f);
    for (const pb::DrawItem& d : frame.overlay) DrawItem(d, screen, frame.light, true);
    // Overlay items leave depth writes off and blending on, so both are put back for whatever
    // draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Init issues GL calls at once, so the window's context has to be current by the time this runs.
// The owner is set first because uploads count into its stats.
GlBackend::GlBackend(std::unique_ptr<Window> w) : window(std::move(w)), impl(std::make_unique<Impl>()) {
    impl->owner = this;
    impl->Init();
}

GlBackend::~GlBackend() {
    // Names are only meaningful within their own context, and another window's may be current now;
    // the deletes would then hit that window's objects.
    if (window) window->MakeCurrent();
    impl->Shutdown();
}

// Opens a small hidden window just to get a context. Pictures go to framebuffers sized by each
// frame, so 64 x 64 does not limit them. Returns nullptr when no window can be opened.
std::unique_ptr<GlBackend> GlBackend::CreateOffscreen() {
    Window::Options o;
    o.hidden = true;
    o.width = 64;
    o.height = 64;
    auto w = Window::Open(o);
    if (!w) return nullptr;
    return std::make_unique<GlBackend>(std::move(w));
}

void GlBackend::Draw(const RenderFrame& frame) {
    if (window && !window->Hidden()) {
        // Uses the window's size in real pixels, which can differ from the size the frame was
        // built for.
        glm::ivec2 size = window->DrawableSize();
        impl->Render(frame, 0, size.x, size.y);
        window->Swap();
        ++stats.frames;
        return;
    }
    // With no visible window a frame is skipped, and not counted, unless drawing was asked for.
    if (!drawEveryFrame) return;
    impl->EnsureTarget(frame.width, frame.height, offscreenSamples);
    impl->Render(frame, impl->msFbo ? impl->msFbo : impl->fbo, frame.width, frame.height);
    // There is no swap on this path, so this waits until the GPU has finished the frame.
    glFinish();
    ++stats.frames;
}

// Renders the frame again into the offscreen target, even when a window is visible, and returns
// the pixels as a new texture. Nothing is swapped to the screen.
std::shared_ptr<Texture2D> GlBackend::Capture(const RenderFrame& frame) {
    int w = frame.width, h = frame.height;
    impl->EnsureTarget(w, h, offscreenSamples);
    if (impl->msFbo) {
        impl->Render(frame, impl->msFbo, w, h);
        // glReadPixels cannot read a multisampled framebuffer, so the samples are first resolved
        // into the plain one. GL requires both rectangles to match for this.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl->fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        impl->Render(frame, impl->fbo, w, h);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->fbo);
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats.frames;
    // GL rows come bottom-up; pictures keep row 0 at the top.
    auto image = std::make_shared<Texture2D>(w, h);
    size_t stride = size_t(w) * 4;
    // With h = 4, picture row 0 is copied from GL row 3 and picture row 3 from GL row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(image->Pixels() + size_t(y) * stride, rows.data() + size_t(h - 1 - y) * stride, stride);
    image->MarkAllChanged();
    return image;
}

// Uploads a texture ahead of its first draw, or sends its pending change, and returns the bytes
// sent as the growth of the counter. A texture that is already up to date returns 0.
uint64_t GlBackend::Upload(Texture2D& texture) {
    uint64_t before = stats.uploadBytes;
    impl->TextureName(&texture);
    return stats.uploadBytes - before;
}

}  // namespace pb
