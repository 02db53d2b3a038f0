#include "engine/render/gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/application.h"
#include "engine/core/debug_draw.h"
#include "engine/core/log.h"
#include "engine/core/ui_draw_list.h"
#include "engine/render/camera.h"
#include "engine/render/gl_functions.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"

namespace tp {

namespace {

// Attribute slots shared by every program.
enum : unsigned { kPos = 0, kNormal = 1, kModel = 2, kNormalMat = 6, kColor = 9 };

const char* kSceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aN0;
layout(location = 7) in vec4 aN1;
layout(location = 8) in vec4 aN2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;
void main() {
    vec4 world = mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
    vNormal = mat3(aN0.xyz, aN1.xyz, aN2.xyz) * aNormal;
    vColor = aColor;
    vShadow = (uLightViewProj * world).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

const char* kSceneFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform int uShadows;
uniform int uUnlit;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
    if (uUnlit == 1) {
        fragColor = vColor;
        return;
    }
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    float lit = 1.0;
    if (uShadows == 1 && ndl > 0.0 && all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0)))) {
        lit = mix(1.0, texture(uShadowMap, vec3(vShadow.xy, vShadow.z - 0.0008)), uShadowStrength);
    }
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    fragColor = vec4(vColor.rgb * (ambient + uLightColor * (ndl * lit)), vColor.a);
}
)";

const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0)); }
)";

const char* kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor.abgr; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 9) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor.abgr;  // 0xRRGGBBAA read as little-endian bytes
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

struct LineVertex {
    float x, y, z;
    uint32_t rgba;
};

Mat4 orthoLight(Vec3 dir, Vec3 centre, float radius, float depthBehind, int mapSize) {
    // Light space: looks along dir; snapped to whole texels so shadows do not
    // shimmer as the camera moves.
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up();
    Quat rot = Quat::lookRotation(dir, up);
    Quat inv = rot.inverse();
    Vec3 lc = inv * centre;
    float texel = 2 * radius / float(std::max(mapSize, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // Casters up to depthBehind towards the light still cast into the covered
    // sphere, and receivers beyond it still need their depth compared.
    float nearZ = lc.z - radius - depthBehind, farZ = lc.z + radius + depthBehind;
    Mat4 view = Mat4::trs(Vec3{0, 0, 0}, inv, Vec3::one());
    Mat4 proj;
    for (float& v : proj.m) v = 0;
    proj.at(0, 0) = 1 / radius;
    proj.at(0, 3) = -lc.x / radius;
    proj.at(1, 1) = 1 / radius;
    proj.at(1, 3) = -lc.y / radius;
    proj.at(2, 2) = 2 / (farZ - nearZ);
    proj.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    proj.at(3, 3) = 1;
    return proj * view;
}

}  // namespace

int GlRenderBackend::Program::loc(const char* n) {
    auto it = uniforms.find(n);
    if (it != uniforms.end()) return it->second;
    int l = gl::GetUniformLocation(id, n);
    uniforms[n] = l;
    return l;
}

std::unique_ptr<GlRenderBackend> GlRenderBackend::create(GlSurface surface, std::string* error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(std::move(surface)));
    if (!b->init(error)) return nullptr;
    return b;
}

bool GlRenderBackend::makeProgram(Program& p, const char* vs, const char* fs, std::string* error) {
    std::string prefix = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                               : "#version 330 core\n";
    auto compile = [&](unsigned kind, const char* body) -> unsigned {
        std::string src = prefix + body;
        const char* s = src.c_str();
        unsigned sh = gl::CreateShader(kind);
        gl::ShaderSource(sh, 1, &s, nullptr);
        gl::CompileShader(sh);
        int ok = 0;
        gl::GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl::GetShaderInfoLog(sh, sizeof log, nullptr, log);
            if (error) *error = std::string("shader does not compile: ") + log;
            gl::DeleteShader(sh);
            return 0;
        }
        return sh;
    };
    unsigned v = compile(GL_VERTEX_SHADER, vs);
    if (!v) return false;
    unsigned f = compile(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        gl::DeleteShader(v);
        return false;
    }
    p.id = gl::CreateProgram();
    gl::AttachShader(p.id, v);
    gl::AttachShader(p.id, f);
    gl::LinkProgram(p.id);
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    int ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        if (error) *error = std::string("shader program does not link: ") + log;
        return false;
    }
    return true;
}

bool GlRenderBackend::init(std::string* error) {
    const char* missing = nullptr;
    if (!gl::load(surface_.procAddress, &missing)) {
        if (error) *error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
        return false;
    }
    // ES contexts name themselves so in their version string ("OpenGL ES 3.0 ...").
    const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    gles_ = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    if (!makeProgram(scene_, kSceneVs, kSceneFs, error) || !makeProgram(shadow_, kShadowVs, kShadowFs, error) ||
        !makeProgram(lines_, kLineVs, kLineFs, error) || !makeProgram(ui_, kUiVs, kUiFs, error))
        return false;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &lineVao_);
    gl::GenBuffers(1, &lineVbo_);
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::EnableVertexAttribArray(kPos);
    gl::VertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    gl::EnableVertexAttribArray(kColor);
    gl::VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                            reinterpret_cast<void*>(offsetof(LineVertex, rgba)));

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::GenBuffers(1, &uiIbo_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    gl::EnableVertexAttribArray(kColor);
    gl::VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                            reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
    gl::BindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    gl::GenTextures(1, &whiteTex_);
    gl::BindTexture(GL_TEXTURE_2D, whiteTex_);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    Log::info(std::string("renderer: ") + (renderer ? renderer : "?") + ", " + (version ? version : "?"));
    return true;
}

GlRenderBackend::~GlRenderBackend() {
    releaseSceneResources();
    releaseTargets();
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    unsigned bufs[] = {instanceVbo_, lineVbo_, uiVbo_, uiIbo_};
    gl::DeleteBuffers(4, bufs);
    unsigned vaos[] = {lineVao_, uiVao_};
    gl::DeleteVertexArrays(2, vaos);
    gl::DeleteTextures(1, &whiteTex_);
    for (Program* p : {&scene_, &shadow_, &lines_, &ui_})
        if (p->id) gl::DeleteProgram(p->id);
}

void GlRenderBackend::releaseSceneResources() {
    for (auto& [m, g] : meshes_) {
        gl::DeleteVertexArrays(1, &g.vao);
        gl::DeleteBuffers(1, &g.vbo);
        gl::DeleteBuffers(1, &g.ibo);
    }
    meshes_.clear();
    for (auto& [t, g] : textures_) gl::DeleteTextures(1, &g.id);
    textures_.clear();
}

void GlRenderBackend::releaseTargets() {
    unsigned fbos[] = {sceneFbo_, resolveFbo_};
    gl::DeleteFramebuffers(2, fbos);
    unsigned rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
    gl::DeleteRenderbuffers(3, rbs);
    sceneFbo_ = resolveFbo_ = sceneColor_ = sceneDepth_ = resolveColor_ = 0;
    samples_ = -1;
    haveFrame_ = false;
}

void GlRenderBackend::ensureTargets(int w, int h, int samples) {
    samples = std::min(samples, maxSamples_);
    if (w == targetW_ && h == targetH_ && samples == samples_) return;
    releaseTargets();
    targetW_ = w;
    targetH_ = h;
    samples_ = samples;
    gl::GenFramebuffers(1, &sceneFbo_);
    gl::GenRenderbuffers(1, &sceneColor_);
    gl::GenRenderbuffers(1, &sceneDepth_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the scene framebuffer is incomplete");
    if (samples > 0) {
        gl::GenFramebuffers(1, &resolveFbo_);
        gl::GenRenderbuffers(1, &resolveColor_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, w, h);
        gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    shadowSize_ = size;
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    // 16-bit depth is plenty over the shadow distance and halves the largest
    // buffer the renderer makes (16 MB at 2048 x 2048 with 32 bits).
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                   nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &shadowFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // A depth-only target: no colour buffer is read or written.
    unsigned none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the shadow framebuffer is incomplete");
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderBackend::GpuMesh& GlRenderBackend::gpuMesh(const Mesh& m) {
    GpuMesh& g = meshes_[&m];
    g.lastUsed = frame_;
    if (g.vao && !g.stale && g.version == m.version) return g;
    g.stale = false;
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
    }
    g.version = m.version;
    std::vector<float> v;
    v.reserve(m.positions.size() * 6);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i], n = i < m.normals.size() ? m.normals[i] : Vec3::up();
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    // Indices beyond the vertices would read out of bounds: drop such triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        if (m.indices[t] < m.positions.size() && m.indices[t + 1] < m.positions.size() &&
            m.indices[t + 2] < m.positions.size())
            idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    g.indexCount = int(idx.size());
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(kPos);
    gl::VertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl::EnableVertexAttribArray(kNormal);
    gl::VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    for (unsigned a = kModel; a <= kColor; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    gl::BindVertexArray(0);
    return g;
}

void GlRenderBackend::bindInstances(size_t off) {
    // The mesh's VAO is bound; point its per-instance slots at this batch.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(InstanceData);
    for (unsigned i = 0; i < 4; ++i)
        gl::VertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(off + offsetof(InstanceData, model) + i * 16));
    for (unsigned i = 0; i < 3; ++i)
        gl::VertexAttribPointer(kNormalMat + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(off + offsetof(InstanceData, normal) + i * 16));
    gl::VertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(off + offsetof(InstanceData, color)));
}

unsigned GlRenderBackend::gpuTexture(const UiTexture& t) {
    if (t.width <= 0 || t.height <= 0) return whiteTex_;
    size_t need = size_t(t.width) * size_t(t.height) * (t.alphaOnly ? 1 : 4);
    if (t.pixels.size() < need) return whiteTex_;  // malformed: draw untextured
    GpuTexture& g = textures_[&t];
    g.lastUsed = frame_;
    if (g.id && g.serial == t.serial && g.version == t.version && g.w == t.width && g.h == t.height &&
        g.data == t.pixels.data())
        return g.id;
    if (!g.id) gl::GenTextures(1, &g.id);
    g.serial = t.serial;
    g.version = t.version;
    g.w = t.width;
    g.h = t.height;
    g.data = t.pixels.data();
    gl::BindTexture(GL_TEXTURE_2D, g.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.alphaOnly)
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE, t.pixels.data());
    else
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return g.id;
}

void GlRenderBackend::drawShadowPass(const RenderQueue& q, RenderStats& stats, Mat4& lightViewProj) {
    const RenderSettings& rs = q.settings;
    int size = shadowMapSizeForQuality(QualitySettings::level());
    ensureShadowMap(size);
    stats.shadowMapSize = size;

    // Cover the casters, but no more than the shadow distance around the view.
    Vec3 centre = (q.casterMin + q.casterMax) * 0.5f;
    float radius = (q.casterMax - q.casterMin).length() * 0.5f + 0.5f;
    float limit = std::max(rs.shadowDistance * 0.5f, 1.0f);
    if (radius > limit && q.camera) {
        centre = q.camera->transform().position() + q.camera->transform().forward() * limit;
        radius = limit;
    }
    lightViewProj = orthoLight(q.sun->direction().normalized(), centre, radius, 50.0f, size);

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, size, size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    gl::UseProgram(shadow_.id);
    gl::UniformMatrix4fv(shadow_.loc("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    size_t base = q.instances.size() * sizeof(InstanceData);
    for (const DrawBatch& b : q.casterBatches) {
        GpuMesh& g = gpuMesh(*b.mesh);
        gl::BindVertexArray(g.vao);
        bindInstances(base + b.firstInstance * sizeof(InstanceData));
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
        ++stats.drawCalls;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderBackend::drawScene(const RenderQueue& q, RenderStats& stats, const Mat4& viewProj,
                                const Mat4& lightViewProj, bool shadows) {
    const RenderSettings& rs = q.settings;
    gl::UseProgram(scene_.id);
    gl::UniformMatrix4fv(scene_.loc("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::UniformMatrix4fv(scene_.loc("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    Vec3 toLight{0, 1, 0};
    Color lc{0, 0, 0};
    float strength = 0;
    if (q.sun) {
        toLight = -q.sun->direction().normalized();
        float k = std::max(q.sun->intensity, 0.0f);
        lc = {q.sun->color.r * k, q.sun->color.g * k, q.sun->color.b * k};
        strength = std::clamp(q.sun->shadowStrength, 0.0f, 1.0f);
    }
    gl::Uniform3f(scene_.loc("uToLight"), toLight.x, toLight.y, toLight.z);
    gl::Uniform3f(scene_.loc("uLightColor"), lc.r, lc.g, lc.b);
    gl::Uniform3f(scene_.loc("uAmbientSky"), rs.ambientSky.r, rs.ambientSky.g, rs.ambientSky.b);
    gl::Uniform3f(scene_.loc("uAmbientGround"), rs.ambientGround.r, rs.ambientGround.g, rs.ambientGround.b);
    gl::Uniform1f(scene_.loc("uShadowStrength"), strength);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    gl::Uniform1i(scene_.loc("uShadowMap"), 0);
    bool blending = false;
    for (const DrawBatch& b : q.batches) {
        if (b.transparent && !blending) {
            // See-through surfaces: blended over the opaque scene, not hiding each other.
            gl::Enable(GL_BLEND);
            gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl::DepthMask(GL_FALSE);
            blending = true;
        }
        GpuMesh& g = gpuMesh(*b.mesh);
        gl::Uniform1i(scene_.loc("uUnlit"), b.unlit ? 1 : 0);
        gl::Uniform1i(scene_.loc("uShadows"), shadows && b.receiveShadows ? 1 : 0);
        gl::BindVertexArray(g.vao);
        bindInstances(b.firstInstance * sizeof(InstanceData));
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
        ++stats.drawCalls;
        ++stats.sceneBatches;
        stats.triangles += g.indexCount / 3 * int(b.instanceCount);
    }
    if (blending) {
        gl::Disable(GL_BLEND);
        gl::DepthMask(GL_TRUE);
    }
}

void GlRenderBackend::drawDebugLines(const std::vector<DebugLine>& lines, const Mat4& viewProj, RenderStats& stats) {
    if (lines.empty()) return;
    std::vector<LineVertex> v;
    v.reserve(lines.size() * 2);
    for (const DebugLine& l : lines) {
        v.push_back({l.a.x, l.a.y, l.a.z, l.rgba});
        v.push_back({l.b.x, l.b.y, l.b.z, l.rgba});
    }
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(lines_.id);
    gl::UniformMatrix4fv(lines_.loc("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(LineVertex)), v.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_LINES, 0, GLsizei(v.size()));
    ++stats.drawCalls;
}

void GlRenderBackend::drawInterface(const UiDrawList& list, int w, int h, RenderStats& stats) {
    if (list.commands.empty() || list.vertices.empty()) return;
    float sw = float(list.screenWidth > 0 ? list.screenWidth : w);
    float sh = float(list.screenHeight > 0 ? list.screenHeight : h);
    float sx = float(w) / sw, sy = float(h) / sh;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(ui_.id);
    gl::Uniform2f(ui_.loc("uScreen"), sw, sh);
    gl::Uniform1i(ui_.loc("uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                   GL_STREAM_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * 4), list.indices.data(), GL_STREAM_DRAW);
    bool scissor = false;
    for (const UiDrawCommand& c : list.commands) {
        if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > list.indices.size()) continue;
        if (c.clipW >= 0) {
            if (!scissor) gl::Enable(GL_SCISSOR_TEST);
            scissor = true;
            int x = int(std::floor(float(c.clipX) * sx)), y = int(std::floor(float(c.clipY) * sy));
            int cw = int(std::ceil(float(c.clipW) * sx)), ch = int(std::ceil(float(std::max(c.clipH, 0)) * sy));
            gl::Scissor(x, h - (y + ch), cw, ch);
        } else if (scissor) {
            gl::Disable(GL_SCISSOR_TEST);
            scissor = false;
        }
        bool alpha = c.texture && c.texture->alphaOnly;
        gl::BindTexture(GL_TEXTURE_2D, c.texture ? gpuTexture(*c.texture) : whiteTex_);
        gl::Uniform1i(ui_.loc("uAlphaOnly"), alpha ? 1 : 0);
        gl::DrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(size_t(c.firstIndex) * 4));
        ++stats.drawCalls;
    }
    if (scissor) gl::Disable(GL_SCISSOR_TEST);
}

float GlRenderBackend::aspect() const {
    int w = 0, h = 0;
    if (surface_.drawableSize) surface_.drawableSize(w, h);
    return w > 0 && h > 0 ? float(w) / float(h) : 0.0f;
}

void GlRenderBackend::drawFrame(const RenderQueue& q, const std::vector<DebugLine>& lines, RenderStats& stats,
                                bool offscreen) {
    ++frame_;
    int w = 1280, h = 720;
    if (surface_.drawableSize) surface_.drawableSize(w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    int level = QualitySettings::level();
    const int samples = std::min(msaaSamplesForQuality(level), maxSamples_);
    // Without multisampling the window is drawn directly (a full-screen copy
    // costs llvmpipe about a quarter of the frame); screenshots draw offscreen.
    // The offscreen target (two full-window buffers) is made only when used.
    const bool direct = !offscreen && samples == 0;
    if (!direct) ensureTargets(w, h, samples);
    stats.width = w;
    stats.height = h;
    stats.msaaSamples = samples;
    stats.objects = q.objectCount;

    for (const auto& m : q.meshes) {
        GpuMesh& g = meshes_[m.get()];
        if (g.owner.lock() != m) {
            g.owner = m;
            g.stale = true;
        }
    }

    // All instances of the frame in one buffer: scene first, then casters.
    size_t bytes = (q.instances.size() + q.casters.size()) * sizeof(InstanceData);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (!q.instances.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(q.instances.size() * sizeof(InstanceData)), q.instances.data());
    if (!q.casters.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, GLintptr(q.instances.size() * sizeof(InstanceData)),
                          GLsizeiptr(q.casters.size() * sizeof(InstanceData)), q.casters.data());

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // Meshes wind clockwise seen from outside (left-handed frame).
    gl::FrontFace(GL_CW);

    Mat4 lightViewProj;
    bool shadows = q.sun && q.sun->shadows && !q.casters.empty();
    if (shadows) drawShadowPass(q, stats, lightViewProj);

    gl::BindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : sceneFbo_);
    gl::Viewport(0, 0, w, h);
    const Color& sky = q.settings.skyColor;
    gl::ClearColor(sky.r, sky.g, sky.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Mat4 viewProj;
    if (q.camera) {
        q.camera->aspect = float(w) / float(h);
        viewProj = q.camera->viewProjection();
        drawScene(q, stats, viewProj, lightViewProj, shadows);
        drawDebugLines(lines, viewProj, stats);
    }
    if (q.ui) drawInterface(*q.ui, w, h, stats);

    // Resolve (multisampled) and show.
    if (!direct) {
        unsigned shown = sceneFbo_;
        if (samples_ > 0) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            shown = resolveFbo_;
        }
        if (!offscreen) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, shown);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        haveFrame_ = true;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::BindVertexArray(0);

    // A GL error means a call outside what the context offers: say so once.
    if (!reportedError_) {
        if (unsigned err = gl::GetError(); err != GL_NO_ERROR) {
            char b[64];
            std::snprintf(b, sizeof b, "renderer: OpenGL error 0x%04x", err);
            Log::error(b);
            reportedError_ = true;
        }
    }

    // Drop GPU copies of meshes and textures unused for a while.
    if (frame_ % 120 == 0) {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (frame_ - it->second.lastUsed > 120) {
                gl::DeleteVertexArrays(1, &it->second.vao);
                gl::DeleteBuffers(1, &it->second.vbo);
                gl::DeleteBuffers(1, &it->second.ibo);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastUsed > 120) {
                gl::DeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool GlRenderBackend::readFrame(int& w, int& h, std::vector<uint8_t>& rgba, std::string* error) {
    if (!haveFrame_) {
        if (error) *error = "no offscreen frame has been drawn";
        return false;
    }
    w = targetW_;
    h = targetH_;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, samples_ > 0 ? resolveFbo_ : sceneFbo_);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down. The scene is opaque.
    size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace tp
