#include "platform/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Log.h"

namespace pb {

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
uniform vec4 uUvTransform;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    vLocal = aPos.xy;
}
)";

const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uRectSize;
uniform float uRadius;
out vec4 fragColor;
void main() {
    // Texel row 0 is the top of a picture; uv (0, 0) its bottom left.
    vec4 c = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)) * uColor * vColor;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float d = max(dot(n, -uLightDir), 0.0);
        c.rgb *= uAmbient + uLightColor * d;
    }
    if (uRadius > 0.0) {
        vec2 p = vLocal * uRectSize;
        vec2 q = abs(p) - (uRectSize * 0.5 - uRadius);
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
        float aa = max(fwidth(dist), 1e-4);
        c.a *= clamp(0.5 - dist / aa, 0.0, 1.0);
    }
    fragColor = c;
}
)";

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

}  // namespace

struct GlBackend::Impl {
    // The backend whose context owns the uploaded textures and meshes.
    static inline Impl* current = nullptr;
    GlBackend* owner;
    GLuint program = 0;
    GLint uMvp, uNormalMat, uUvTransform, uTex, uColor, uLit, uLightDir, uLightColor, uAmbient, uRectSize,
        uRadius;
    GLuint white = 0;
    GLuint particleVao = 0, particleVbo = 0;
    size_t particleCapacity = 0;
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
};

void GlBackend::Impl::Init() {
    program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) Log::Error("render: shader program does not link");
    auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
    uMvp = loc("uMvp"), uNormalMat = loc("uNormalMat"), uUvTransform = loc("uUvTransform"),
    uTex = loc("uTex");
    uColor = loc("uColor"), uLit = loc("uLit"), uLightDir = loc("uLightDir"),
    uLightColor = loc("uLightColor");
    uAmbient = loc("uAmbient"), uRectSize = loc("uRectSize"), uRadius = loc("uRadius");

    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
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
    GLuint fbos[2] = {msFbo, fbo}, rbos[4] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbos);
    glDeleteProgram(program);
    if (current == this) {
        current = nullptr;
        Texture2D::gpuRelease = nullptr;
        Mesh::gpuRelease = nullptr;
    }
}

GLuint GlBackend::Impl::TextureName(Texture2D* t) {
    if (!t) return white;
    if (t->gpuHandle == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels());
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
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t->Width());
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        t->Pixels());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        owner->stats.uploadBytes += uint64_t(r.width) * uint64_t(r.height) * 4;
        ++owner->stats.uploads;
    }
    return t->gpuHandle;
}

const GlBackend::Impl::MeshGpu& GlBackend::Impl::MeshFor(Mesh* m) {
    if (m->gpuHandle == 0) {
        MeshGpu g{};
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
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

void GlBackend::Impl::EnsureTarget(int w, int h, int samples) {
    if (w == targetW && h == targetH && samples == targetSamples && fbo) return;
    GLuint fbos[2] = {msFbo, fbo}, rbos[4] = {msColor, msDepth, color, depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbos);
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
                msFbo = 0;
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW = w, targetH = h, targetSamples = samples;
}

void GlBackend::Impl::DrawItem(const pb::DrawItem& d, const glm::mat4& viewProj, const LightState& light,
                               bool ui) {
    glm::mat4 mvp = viewProj * d.model;
    glUniformMatrix4fv(uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(d.model));
    glUniformMatrix3fv(uNormalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    glUniform4fv(uUvTransform, 1, glm::value_ptr(d.uvTransform));
    glUniform4f(uColor, d.color.r, d.color.g, d.color.b, d.color.a);
    bool lit = d.lit && !ui;
    glUniform1i(uLit, lit ? 1 : 0);
    if (lit) {
        Color lc = light.present ? light.color * light.intensity : Color::Black();
        glUniform3f(uLightDir, light.direction.x, light.direction.y, light.direction.z);
        glUniform3f(uLightColor, lc.r, lc.g, lc.b);
        glUniform3f(uAmbient, light.ambient.r, light.ambient.g, light.ambient.b);
    }
    glUniform2f(uRectSize, d.rectSize.x, d.rectSize.y);
    glUniform1f(uRadius, ui ? d.cornerRadius : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureName(d.texture.get()));

    if (!ui) {
        if (d.onTop)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
    }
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
        glBindVertexArray(particleVao);
        glDrawArrays(GL_TRIANGLES, GLint(d.firstVertex), GLsizei(d.vertexCount));
        glBindVertexArray(0);
        return;
    }
    Mesh* mesh = d.mesh ? d.mesh.get() : Mesh::Quad().get();
    const MeshGpu& g = MeshFor(mesh);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void GlBackend::Impl::Render(const RenderFrame& frame, GLuint target, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glUseProgram(program);
    glUniform1i(uTex, 0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!frame.particleVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        size_t bytes = frame.particleVertices.size() * sizeof(ParticleVertex);
        if (bytes > particleCapacity) {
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
        for (const pb::DrawItem& d : pass.items) DrawItem(d, viewProj, frame.light, false);
    }

    glDisable(GL_DEPTH_TEST);
    glm::mat4 screen = glm::ortho(0.0f, float(frame.width), 0.0f, float(frame.height), -1.0f, 1.0f);
    for (const pb::DrawItem& d : frame.overlay) DrawItem(d, screen, frame.light, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

GlBackend::GlBackend(std::unique_ptr<Window> w) : window(std::move(w)), impl(std::make_unique<Impl>()) {
    impl->owner = this;
    impl->Init();
}

GlBackend::~GlBackend() {
    if (window) window->MakeCurrent();
    impl->Shutdown();
}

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
        glm::ivec2 size = window->DrawableSize();
        impl->Render(frame, 0, size.x, size.y);
        window->Swap();
        ++stats.frames;
        return;
    }
    if (!drawEveryFrame) return;
    impl->EnsureTarget(frame.width, frame.height, offscreenSamples);
    impl->Render(frame, impl->msFbo ? impl->msFbo : impl->fbo, frame.width, frame.height);
    glFinish();
    ++stats.frames;
}

std::shared_ptr<Texture2D> GlBackend::Capture(const RenderFrame& frame) {
    int w = frame.width, h = frame.height;
    impl->EnsureTarget(w, h, offscreenSamples);
    if (impl->msFbo) {
        impl->Render(frame, impl->msFbo, w, h);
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
    for (int y = 0; y < h; ++y)
        std::memcpy(image->Pixels() + size_t(y) * stride, rows.data() + size_t(h - 1 - y) * stride, stride);
    image->MarkAllChanged();
    return image;
}

uint64_t GlBackend::Upload(Texture2D& texture) {
    uint64_t before = stats.uploadBytes;
    impl->TextureName(&texture);
    return stats.uploadBytes - before;
}

}  // namespace pb
