/*
 * Draws a RenderQueue through OpenGL 3.3 core or ES 3.0. drawFrame runs the passes in a fixed
 * order: shadow map, scene with its sky, debug lines, edge filter, interface and last the
 * multisample resolve. The passes share GL state, the instance buffer and the cascade data, so
 * each relies on what drawFrame or an earlier pass has left. Meshes, textures and most shader
 * programs are uploaded or built on first use and cached; unused meshes and textures are dropped
 * after a while. readFrame works only after a frame drawn offscreen.
 */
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
#include "engine/render/scene_shaders.h"
#include "engine/render/shadow_frustum.h"

namespace tp {

namespace {

// A debug line's vertex as uploaded to lineVbo_, 16 bytes. GL reads the four bytes of rgba in
// memory order as red, green, blue and alpha, scaled to 0..1, so on a little-endian machine
// 0xff0000ff is opaque red. The attribute pointers in init must match this layout.
struct LineVertex {
    float x, y, z;
    uint32_t rgba;
};

void setColour(int loc, const Color& c) { gl::Uniform3f(loc, c.r, c.g, c.b); }

}  // namespace

// Looks a uniform up once and then serves it from the map. A name the program lacks, or that the
// GLSL compiler removed as unused, gives -1, which is cached as well. GL ignores writes to
// location -1, so callers may set uniforms that some quality levels do not have.
int GlRenderBackend::Program::loc(const char* n) {
    auto it = uniforms.find(n);
    if (it != uniforms.end()) return it->second;
    int l = gl::GetUniformLocation(id, n);
    uniforms[n] = l;
    return l;
}

// The GL context must be current here and in later calls that draw, read or release, the
// destructor included. A null result comes with the reason in `error`, when one is passed.
std::unique_ptr<GlRenderBackend> GlRenderBackend::create(GlSurface surface, std::string* error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend(std::move(surface)));
    if (!b->init(error)) return nullptr;
    return b;
}

bool GlRenderBackend::makeProgram(Program& p, const std::string& vs, const std::string& fs, std::string* error) {
    // A #version line has to come first in a shader, so it is put ahead of the body here, and the
    // same bodies serve both dialects. ES has no default precision for sampler2DShadow, nor for
    // floats in fragment shaders, hence the extra lines.
    std::string prefix = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                               : "#version 330 core\n";
    auto compile = [&](unsigned kind, const std::string& body) -> unsigned {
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
    // An attached shader is only marked for deletion; GL frees it together with the program.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    int ok = 0;
    gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
        if (error) *error = std::string("shader program does not link: ") + log;
        // p.id still names the failed program here. sceneProgram and drawDebugLines delete it and
        // reset the id; after a failure in init it is left to the destructor.
        return false;
    }
    return true;
}

// Builds a program per quality level and pattern on first use, then returns the stored one. The
// level is clamped as in init, so the program built there is found again here.
GlRenderBackend::Program& GlRenderBackend::sceneProgram(int quality, int pattern) {
    quality = std::clamp(quality, 0, 3);
    pattern = std::clamp(pattern, 0, kPatternKinds - 1);
    Program& p = scenePrograms_[quality][pattern];
    if (p.id) return p;
    std::string error;
    if (!makeProgram(p, sceneVertexShader(), sceneFragmentShader(quality, pattern), &error)) {
        // Cannot happen where the default level built; fall back to one that did rather than draw nothing.
        Log::error("renderer: quality " + std::to_string(quality) + " shading unavailable: " + error);
        // The id is cleared before the search so that the deleted program is not picked as the
        // fallback. The search takes the first program that exists, whatever its level and
        // pattern.
        if (p.id) gl::DeleteProgram(p.id);
        p.id = 0;
        for (auto& level : scenePrograms_)
            for (Program& other : level)
                if (other.id) return other;
    }
    return p;
}

bool GlRenderBackend::init(std::string* error) {
    const char* missing = nullptr;
    if (!gl::load(surface_.procAddress, &missing)) {
        if (error) *error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
        return false;
    }
    // ES contexts name themselves so in their version string ("OpenGL ES 3.0 ...").
    const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    // Has to be known before the first makeProgram call, which chooses the shader header by it.
    gles_ = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    // The default level's scene program now, so a context that cannot build
    // it is refused at once; the other levels' when first used.
    if (!makeProgram(scenePrograms_[std::clamp(QualitySettings::level(), 0, 3)][0], sceneVertexShader(),
                     sceneFragmentShader(std::clamp(QualitySettings::level(), 0, 3), 0), error) ||
        !makeProgram(sky_, skyVertexShader(), skyFragmentShader(), error) ||
        !makeProgram(post_, postVertexShader(), postFragmentShader(), error) ||
        !makeProgram(edgeMark_, postVertexShader(), edgeMarkFragmentShader(), error) ||
        !makeProgram(shadow_, shadowVertexShader(), shadowFragmentShader(), error) ||
        !makeProgram(ui_, uiVertexShader(), uiFragmentShader(), error) ||
        !makeProgram(uiSolid_, uiVertexShader(), uiSolidFragmentShader(), error))
        return false;
    // A core profile refuses to draw without a vertex array bound, so the passes whose vertices
    // come from the shader alone bind this one, which has no attributes.
    gl::GenVertexArrays(1, &emptyVao_);
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples_);

    gl::GenBuffers(1, &instanceVbo_);
    gl::GenVertexArrays(1, &lineVao_);
    gl::GenBuffers(1, &lineVbo_);
    // Attribute pointers are stored in the vertex array along with the buffer bound at that
    // moment, so the line and interface layouts are set up once and later need only their vertex
    // array bound.
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::EnableVertexAttribArray(kAttrPos);
    gl::VertexAttribPointer(kAttrPos, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    gl::EnableVertexAttribArray(kAttrColor);
    gl::VertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                            reinterpret_cast<void*>(offsetof(LineVertex, rgba)));

    gl::GenVertexArrays(1, &uiVao_);
    gl::GenBuffers(1, &uiVbo_);
    gl::GenBuffers(1, &uiIbo_);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding belongs to the vertex array, unlike the GL_ARRAY_BUFFER binding, so
    // it is made while uiVao_ is bound.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    gl::EnableVertexAttribArray(kAttrColor);
    gl::VertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                            reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
    gl::BindVertexArray(0);

    // One white texel stands for "no texture": gpuTexture returns it for unusable images, and
    // drawInterface takes its name as the sign to use the program without a texture read.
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
    unsigned vaos[] = {lineVao_, uiVao_, emptyVao_};
    gl::DeleteVertexArrays(3, vaos);
    gl::DeleteTextures(1, &whiteTex_);
    for (auto& level : scenePrograms_)
        for (Program& p : level)
            if (p.id) gl::DeleteProgram(p.id);
    for (Program* p : {&sky_, &post_, &edgeMark_, &shadow_, &lines_, &ui_, &uiSolid_})
        if (p->id) gl::DeleteProgram(p->id);
}

// Drops the GPU copies but not the meshes and textures they came from; the next frame that draws
// one finds no entry and uploads it again.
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
    releaseResolve();
    gl::DeleteFramebuffers(1, &sceneFbo_);
    unsigned rbs[] = {sceneColor_, sceneDepth_};
    gl::DeleteRenderbuffers(2, rbs);
    if (sceneTex_) gl::DeleteTextures(1, &sceneTex_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = sceneTex_ = 0;
    // No sample count is -1, so the next ensureTargets call builds the targets again even at an
    // unchanged size. haveFrame_ falls too, because readFbo_ may name a framebuffer that is gone.
    samples_ = -1;
    filtered_ = false;
    haveFrame_ = false;
}

void GlRenderBackend::releaseResolve() {
    if (!resolveFbo_) return;
    gl::DeleteFramebuffers(1, &resolveFbo_);
    unsigned rbs[] = {resolveColor_, resolveDepth_};
    gl::DeleteRenderbuffers(2, rbs);
    resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
    haveFrame_ = false;
}

// Makes the offscreen targets match the frame. A change of size, sample count or filtering
// rebuilds the scene target and drops the resolve target with it; otherwise the resolve target
// comes and goes on its own. With 4 samples both exist, with the edge filter on screen there is a
// scene texture alone, and an offscreen frame with neither has just a single-sampled scene target
// that can be read directly.
void GlRenderBackend::ensureTargets(int w, int h, int samples, bool filtered, bool offscreen) {
    samples = std::min(samples, maxSamples_);
    if (samples > 0) filtered = false;  // multisampled edges need no filter
    // The multisampled scene resolves into the single-sampled frame; the edge
    // filter needs it only offscreen, as on screen it draws into the window.
    // llvmpipe holds every target in ordinary memory (7.4 MB a colour and
    // depth pair at 1280 x 720), so that one exists only while it is used.
    const bool resolve = samples > 0 || (filtered && offscreen);
    if (w != targetW_ || h != targetH_ || samples != samples_ || filtered != filtered_) {
        releaseTargets();
        makeSceneTarget(w, h, samples, filtered);
    }
    if (!resolve) releaseResolve();
    else if (!resolveFbo_) makeResolve(w, h, filtered);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Expects the old target to be released, as it overwrites the names without deleting them. It
// leaves its framebuffer bound, which ensureTargets undoes.
void GlRenderBackend::makeSceneTarget(int w, int h, int samples, bool filtered) {
    targetW_ = w;
    targetH_ = h;
    samples_ = samples;
    filtered_ = filtered;
    gl::GenFramebuffers(1, &sceneFbo_);
    gl::GenRenderbuffers(1, &sceneDepth_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    if (filtered) {
        // The edge filter samples the scene between texels.
        gl::GenTextures(1, &sceneTex_);
        gl::BindTexture(GL_TEXTURE_2D, sceneTex_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex_, 0);
    } else {
        gl::GenRenderbuffers(1, &sceneColor_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    }
    gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    // With 0 samples this is plain single-sampled storage. Colour and depth must agree in their
    // sample count or the framebuffer is incomplete; ensureTargets turns filtering off for
    // multisampled frames, so the texture case comes with 0.
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the scene framebuffer is incomplete");
}

void GlRenderBackend::makeResolve(int w, int h, bool filtered) {
    gl::GenFramebuffers(1, &resolveFbo_);
    gl::GenRenderbuffers(1, &resolveColor_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, w, h);
    gl::BindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    // Only drawEdgeFilter needs depth here, to mark edges in it. For a multisampled frame this
    // target just receives a colour blit.
    if (filtered) {
        gl::GenRenderbuffers(1, &resolveDepth_);
        gl::BindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_DEPTH_COMPONENT24, w, h);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
    }
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("renderer: the resolve framebuffer is incomplete");
}

// At 1280 x 720 with 4 samples the scene takes 921600 x 4 x 8 = 29491200 bytes and the resolved
// colour 3686400, together 33177600. A shadow map of size 1024 is 2048 x 1024 texels of two bytes
// and adds 4194304. samples_ is -1 after a release, hence the lower bound of 1.
size_t GlRenderBackend::targetBytes() const {
    // Four bytes a sample for RGBA8 and 24-bit depth, as stored; two for the shadow map's 16-bit depth.
    const size_t samples = size_t(std::max(samples_, 1)), px = size_t(targetW_) * size_t(targetH_);
    size_t bytes = 0;
    if (sceneFbo_) bytes += px * samples * 8;
    if (resolveColor_) bytes += px * 4;
    if (resolveDepth_) bytes += px * 4;
    if (shadowTex_) bytes += size_t(shadowSize_) * size_t(shadowSize_) * 4;
    return bytes;
}

void GlRenderBackend::ensureShadowMap(int size) {
    // Two cascades side by side in one depth texture.
    if (size == shadowSize_) return;
    // The size follows the quality level, so a change of level can bring a new map with the next
    // shadowed frame.
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    shadowSize_ = size;
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    // 16-bit depth is plenty over the shadow distance and halves the largest
    // buffer the renderer makes (16 MB at 2048 x 2048 with 32 bits).
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 2 * size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                   nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing the reference depth against the
    // stored one, where less or equal passes. Linear filtering then applies to the results of
    // neighbouring texels rather than to their depths, which softens the shadow's edge.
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

// Returns the GPU copy of a mesh, uploading it when it is new, when its version has changed or
// when drawFrame has marked it stale. Entries are keyed by address, so the version alone cannot
// tell a new mesh at a reused address from the old one. Refreshing lastUsed keeps the copy from
// being dropped at the end of drawFrame.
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
    // Seven floats a vertex: position, normal and occlusion, at byte offsets 0, 12 and 24 of a
    // 28-byte stride. The attribute pointers below repeat these numbers.
    v.reserve(m.positions.size() * 7);
    // Occlusion is used only when there is one value per vertex. Otherwise, and where a value is
    // not finite, the vertex gets 1, undarkened.
    const bool baked = m.occlusion.size() == m.positions.size();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i], n = i < m.normals.size() ? m.normals[i] : Vec3::up();
        float ao = baked && std::isfinite(m.occlusion[i]) ? std::clamp(m.occlusion[i], 0.0f, 1.0f) : 1.0f;
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, ao});
    }
    // Indices beyond the vertices would read out of bounds: drop such triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m.indices.size());
    // An incomplete last triangle is left out: with 8 indices t takes 0 and 3 and the last two are
    // ignored. A mesh without a usable triangle ends with an indexCount of 0 and draws nothing.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        if (m.indices[t] < m.positions.size() && m.indices[t + 1] < m.positions.size() &&
            m.indices[t + 2] < m.positions.size())
            idx.insert(idx.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
    g.indexCount = int(idx.size());
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(kAttrPos);
    gl::VertexAttribPointer(kAttrPos, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
    gl::EnableVertexAttribArray(kAttrNormal);
    gl::VertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));
    gl::EnableVertexAttribArray(kAttrOcclusion);
    gl::VertexAttribPointer(kAttrOcclusion, 1, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(24));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    // Divisor 1 advances these slots once an instance instead of once a vertex. Only that is
    // stored here; bindInstances sets where they read from before each draw. The numbers from
    // kAttrModel to kAttrPatternColor must be a run that holds nothing but instance attributes.
    for (unsigned a = kAttrModel; a <= kAttrPatternColor; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    gl::BindVertexArray(0);
    return g;
}

// `off` is the byte offset of the batch's first instance. Neither GL 3.3 nor ES 3.0 can start an
// instanced draw at a later instance, so the pointers are moved instead. Matrices take one vec4
// slot per 16 bytes: four for the model, three for the normals. Called before the mesh's vertex
// array is bound, it would change another mesh's pointers.
void GlRenderBackend::bindInstances(size_t off) {
    // The mesh's VAO is bound; point its per-instance slots at this batch.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(InstanceData);
    for (unsigned i = 0; i < 4; ++i)
        gl::VertexAttribPointer(kAttrModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(off + offsetof(InstanceData, model) + i * 16));
    for (unsigned i = 0; i < 3; ++i)
        gl::VertexAttribPointer(kAttrNormalMat + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(off + offsetof(InstanceData, normal) + i * 16));
    gl::VertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(off + offsetof(InstanceData, color)));
    gl::VertexAttribPointer(kAttrMaterial, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(off + offsetof(InstanceData, material)));
    gl::VertexAttribPointer(kAttrPatternColor, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(off + offsetof(InstanceData, patternColor)));
}

unsigned GlRenderBackend::gpuTexture(const UiTexture& t) {
    if (t.width <= 0 || t.height <= 0) return whiteTex_;
    // A 64 x 64 image needs 4096 bytes when alphaOnly and 16384 otherwise. With fewer, the upload
    // would read past the end of the pixels.
    size_t need = size_t(t.width) * size_t(t.height) * (t.alphaOnly ? 1 : 4);
    if (t.pixels.size() < need) return whiteTex_;  // malformed: draw untextured
    GpuTexture& g = textures_[&t];
    g.lastUsed = frame_;
    // The address does not identify an image, as another may be created at the same place, so
    // serial, version, size and data pointer have to match too. If one differs, the pixels are
    // uploaded again into the same GL name.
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
    // Rows are tightly packed. By default GL expects each to start at a multiple of 4 bytes, which
    // would skew an alphaOnly image of, say, width 5.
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

// Renders the casters' depth into one or two squares of the shadow map and leaves the matrices,
// count and texel sizes of the cascades for drawScene. It needs q.sun and a filled instance
// buffer. It ends with shadowFbo_ bound and its own viewport set, so drawFrame binds the frame's
// target afterwards.
void GlRenderBackend::drawShadowPass(const RenderQueue& q, RenderStats& stats) {
    const RenderSettings& rs = q.settings;
    int size = shadowMapSizeForQuality(QualitySettings::level());
    ensureShadowMap(size);
    stats.shadowMapSize = size;

    // Cascades: a small sphere around the near view keeps the shadows under
    // the camera sharp, a second one reaches the shadow distance. A scene
    // whose casters all fit in less needs just the one around them.
    BoundingSphere casters{(q.casterMin + q.casterMax) * 0.5f, (q.casterMax - q.casterMin).length() * 0.5f + 0.5f};
    // The starting point is one cascade around all casters, which also serves a queue without a
    // camera. Its radius is half the diagonal of their box plus 0.5: a box of 6 x 8 x 0 gives 5.5.
    BoundingSphere covers[2] = {casters, casters};
    cascadeCount_ = 1;
    if (q.camera) {
        const Camera& c = *q.camera;
        Pose eye = c.world().poses().drawnPose(c.transform());
        Vec3 forward = eye.rotation * Vec3::forward();
        float tanHalf = std::tan(c.fieldOfView * kDegToRad * 0.5f);
        float reach = std::clamp(rs.shadowDistance, 1.0f, std::max(c.farClipPlane, 1.0f));
        // The near slice ends at a fifth of the reach, held between 0.5 and 8: a reach of 30
        // splits at 6, one of 60 at 8. The far slice starts at 0.8 of that, at 4.8 and 6.4, so the
        // two overlap and leave no gap.
        float split = std::clamp(reach * 0.2f, 0.5f, 8.0f);
        BoundingSphere nearView = viewSliceSphere(eye.position, forward, tanHalf, c.aspect, c.nearClipPlane, split);
        BoundingSphere farView = viewSliceSphere(eye.position, forward, tanHalf, c.aspect, split * 0.8f, reach);
        // If the casters' sphere is no larger than the near view's, the whole near square is spent
        // on them. Otherwise the far cascade takes the smaller of the far view and the casters,
        // because a smaller sphere gives finer texels.
        if (casters.radius > nearView.radius) {
            covers[0] = nearView;
            covers[1] = farView.radius < casters.radius ? farView : casters;
            cascadeCount_ = 2;
        }
    }

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, 2 * size, size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depth away from the light, more on surfaces that slope steeply to it, so
    // that a lit surface does not shadow itself through rounding.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.1f, 2.0f);
    gl::UseProgram(shadow_.id);
    const Vec3 dir = q.sun->direction().normalized();
    // The casters' instances lie behind the scene's in the shared buffer, so their batches count
    // from this byte offset.
    size_t base = q.instances.size() * sizeof(InstanceData);
    for (int i = 0; i < cascadeCount_; ++i) {
        cascades_[i] = lightViewProjection(dir, covers[i], 50.0f, size);
        // World size of one texel: a radius of 10 on a 1024 square gives 20 / 1024, about 0.02.
        // drawScene derives its normal offset from it.
        cascadeTexelWorld_[i] = 2 * covers[i].radius / float(size);
    }
    // In light space a shadow falls at its caster's place across the map, so
    // a caster off a cascade's square shadows nothing there, and one well
    // inside the near square shadows only what the near cascade draws.
    auto across = [&](int cascade, const ContactOccluder& c, float& reach) {
        // The square spans -1 to 1 on both axes, so the larger of |x| and |y| tells how far out a
        // caster's centre lies, with 1 at the border. `reach` is the caster's radius on the same
        // scale.
        Vec3 p = cascades_[cascade].transformPoint(c.centre);
        reach = c.radius / std::max(covers[cascade].radius, 1e-3f);
        return std::max(std::fabs(p.x), std::fabs(p.y));
    };
    auto needed = [&](int cascade, const DrawBatch& b) {
        // One caster that matters keeps the whole batch, as a batch is drawn by a single call.
        for (uint32_t k = b.firstInstance; k < b.firstInstance + b.instanceCount && k < q.casterBounds.size(); ++k) {
            float reach = 0, at = across(cascade, q.casterBounds[k], reach);
            if (cascade == 0 && at - reach < 1) return true;
            if (cascade == 1) {
                // A caster at 0.5 with a reach of 0.2 ends at 0.7 in the near square and is left
                // out of the far map. At 0.8 it ends at 1.0, beyond the 0.9 margin, and is drawn
                // there too if it touches the far square.
                float nearReach = 0, nearAt = across(0, q.casterBounds[k], nearReach);
                if (nearAt + nearReach > 0.9f && at - reach < 1) return true;
            }
        }
        return false;
    };
    for (int i = 0; i < cascadeCount_; ++i) {
        // At size 1024 cascade 0 fills the columns 0 to 1023 and cascade 1 those from 1024 to
        // 2047. GL clips triangles to the clip volume, so a caster reaching over the border does
        // not spill into the other square.
        gl::Viewport(i * size, 0, size, size);
        gl::UniformMatrix4fv(shadow_.loc("uLightViewProj"), 1, GL_FALSE, cascades_[i].m);
        for (const DrawBatch& b : q.casterBatches) {
            if (cascadeCount_ > 1 && !needed(i, b)) continue;
            GpuMesh& g = gpuMesh(*b.mesh);
            gl::BindVertexArray(g.vao);
            bindInstances(base + b.firstInstance * sizeof(InstanceData));
            gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
            ++stats.drawCalls;
        }
    }
    // drawScene uploads both matrices in any case, so with one cascade the second is a copy and
    // not a leftover of an earlier frame.
    if (cascadeCount_ == 1) cascades_[1] = cascades_[0];
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

// Draws the batches in queue order, with the sky between the opaque and the see-through ones. The
// switch to blending is made once and undone only at the end, so opaque batches must come before
// the first transparent one. q.camera must be set; without q.sun the light is black and the shadow
// strength 0.
void GlRenderBackend::drawScene(const RenderQueue& q, RenderStats& stats, const Mat4& viewProj, bool shadows,
                                int quality) {
    const RenderSettings& rs = q.settings;
    Vec3 toLight{0, 1, 0};
    Color lc{0, 0, 0};
    float strength = 0;
    if (q.sun) {
        toLight = -q.sun->direction().normalized();
        float k = std::max(q.sun->intensity, 0.0f);
        Color c = q.sun->color.toLinear();
        lc = {c.r * k, c.g * k, c.b * k};
        strength = std::clamp(q.sun->shadowStrength, 0.0f, 1.0f);
    }
    Vec3 eye = q.camera->world().poses().drawnPose(q.camera->transform()).position;
    // A start of 20 and an end of 120 reach the shader as 20 and 0.01. An end that is not finite
    // gives a span of 0 and so no fog.
    float fogStart = std::isfinite(rs.fogStart) ? std::max(rs.fogStart, 0.0f) : 0.0f;
    float fogSpan = std::isfinite(rs.fogEnd) ? rs.fogEnd - fogStart : 0.0f;
    // The quality level decides how many occluders the shader takes; later ones in the queue are
    // ignored. That number must not exceed kMaxContactOccluders, the size of `packed`. Each slot
    // holds a centre and a squared radius: 0.5 is stored as 0.25.
    const int occluders = std::min(int(q.occluders.size()), sceneFeaturesForQuality(quality).contactOccluders);
    float packed[kMaxContactOccluders * 4] = {};
    for (int i = 0; i < occluders; ++i) {
        const ContactOccluder& o = q.occluders[size_t(i)];
        packed[i * 4 + 0] = o.centre.x;
        packed[i * 4 + 1] = o.centre.y;
        packed[i * 4 + 2] = o.centre.z;
        packed[i * 4 + 3] = o.radius * o.radius;
    }
    // Each pattern's program gets the frame's values once, when first used.
    std::vector<unsigned> ready;
    Program* prog = nullptr;
    auto use = [&](int pattern) {
        Program& p = sceneProgram(quality, pattern);
        if (&p == prog) return;
        prog = &p;
        gl::UseProgram(p.id);
        // Uniform values stay with their program, so one listed in `ready` needs only to be bound
        // again. The list goes by id because sceneProgram may return the same fallback for several
        // patterns.
        if (std::find(ready.begin(), ready.end(), p.id) != ready.end()) return;
        ready.push_back(p.id);
        gl::UniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, viewProj.m);
        gl::UniformMatrix4fv(p.loc("uLightViewProj0"), 1, GL_FALSE, cascades_[0].m);
        gl::UniformMatrix4fv(p.loc("uLightViewProj1"), 1, GL_FALSE, cascades_[1].m);
        gl::Uniform1i(p.loc("uCascades"), cascadeCount_);
        gl::Uniform3f(p.loc("uEye"), eye.x, eye.y, eye.z);
        gl::Uniform3f(p.loc("uToLight"), toLight.x, toLight.y, toLight.z);
        setColour(p.loc("uLightColor"), lc);
        setColour(p.loc("uAmbientSky"), rs.ambientSky.toLinear());
        setColour(p.loc("uAmbientGround"), rs.ambientGround.toLinear());
        setColour(p.loc("uRimColor"), rs.ambientSky.toLinear());
        setColour(p.loc("uFogColor"), rs.horizonColor.toLinear());
        // No fog at all when the end is not beyond the start.
        gl::Uniform2f(p.loc("uFog"), fogStart, fogSpan > 1e-3f ? 1.0f / fogSpan : 0.0f);
        gl::Uniform1f(p.loc("uExposure"), std::isfinite(rs.exposure) ? std::clamp(rs.exposure, 0.0f, 16.0f) : 1.0f);
        gl::Uniform1f(p.loc("uShadowStrength"), strength);
        gl::Uniform1f(p.loc("uShadowTexel"), shadowSize_ > 0 ? 1.0f / float(shadowSize_) : 0.0f);
        // One and a half texels of each cascade, in world units. With a single cascade its value
        // is sent twice, as the second texel size is 0 then.
        gl::Uniform2f(p.loc("uNormalOffset"), cascadeTexelWorld_[0] * 1.5f,
                      cascadeTexelWorld_[cascadeCount_ > 1 ? 1 : 0] * 1.5f);
        // Every slot the shader reads is set: the unused ones at radius 0 take nothing.
        const int slots = sceneFeaturesForQuality(quality).contactOccluders;
        if (slots > 0) gl::Uniform4fv(p.loc("uOccluders"), slots, packed);
        gl::Uniform1i(p.loc("uShadowMap"), 0);
        gl::Uniform1f(p.loc("uLumaInAlpha"), lumaInAlpha_ ? 1.0f : 0.0f);
    };
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    bool blending = false;
    for (const DrawBatch& b : q.batches) {
        if (b.transparent && !blending) {
            // The sky fills what the opaque scene left (only those pixels are shaded).
            drawSky(q, stats);
            // drawSky has bound its own program. Without this reset `use` could take its last
            // choice for still bound, return early and leave the scene's uniforms going to the sky
            // program.
            prog = nullptr;
            gl::ActiveTexture(GL_TEXTURE0);
            gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
            // See-through surfaces: blended over the opaque scene, not hiding
            // each other; the frame's alpha keeps the luma the edge filter reads.
            gl::Enable(GL_BLEND);
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            // Has to follow drawSky, which ends by switching depth writes on.
            gl::DepthMask(GL_FALSE);
            blending = true;
        }
        GpuMesh& g = gpuMesh(*b.mesh);
        use(b.pattern);
        gl::Uniform1i(prog->loc("uUnlit"), b.unlit ? 1 : 0);
        gl::Uniform1i(prog->loc("uSeeThrough"), b.transparent ? 1 : 0);
        gl::Uniform1i(prog->loc("uShadows"), shadows && b.receiveShadows ? 1 : 0);
        gl::BindVertexArray(g.vao);
        bindInstances(b.firstInstance * sizeof(InstanceData));
        gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
        ++stats.drawCalls;
        ++stats.sceneBatches;
        stats.triangles += g.indexCount / 3 * int(b.instanceCount);
    }
    // The sky is drawn once a scene: before the first transparent batch or, when there was none,
    // here.
    if (blending) {
        gl::Disable(GL_BLEND);
        gl::DepthMask(GL_TRUE);
    } else {
        drawSky(q, stats);
    }
}

// Fills the pixels that no opaque surface covers, using one triangle whose corners the shader
// makes. It depends on the scene's depth buffer and on blending being off, and puts culling and
// the depth state back as drawFrame set them.
void GlRenderBackend::drawSky(const RenderQueue& q, RenderStats& stats) {
    const RenderSettings& rs = q.settings;
    const Camera& cam = *q.camera;
    Pose eye = cam.world().poses().drawnPose(cam.transform());
    // View rays from the camera's axes, scaled to the screen's edges.
    float ty = std::tan(cam.fieldOfView * kDegToRad * 0.5f), tx = ty * cam.aspect;
    // At 60 degrees and 16:9 ty is 0.577 and tx 1.026, so forward + right + up is the ray through
    // the top right corner.
    Vec3 right = eye.rotation * Vec3::right() * tx, up = eye.rotation * Vec3::up() * ty;
    Vec3 forward = eye.rotation * Vec3::forward();
    Vec3 toLight = q.sun ? -q.sun->direction().normalized() : Vec3{0, 1, 0};
    Color sun{0, 0, 0};
    if (q.sun) {
        Color c = q.sun->color.toLinear();
        // Capped at 4, whereas drawScene sets no upper limit, so a stronger sun lights the scene
        // further but not the sky.
        float k = std::clamp(q.sun->intensity, 0.0f, 4.0f);
        sun = {c.r * k, c.g * k, c.b * k};
    }
    float disc = std::isfinite(rs.sunDiscDegrees) ? std::clamp(rs.sunDiscDegrees, 0.0f, 20.0f) : 0.0f;
    gl::UseProgram(sky_.id);
    gl::Uniform3f(sky_.loc("uRight"), right.x, right.y, right.z);
    gl::Uniform3f(sky_.loc("uUp"), up.x, up.y, up.z);
    gl::Uniform3f(sky_.loc("uForward"), forward.x, forward.y, forward.z);
    setColour(sky_.loc("uZenith"), rs.skyColor.toLinear());
    setColour(sky_.loc("uHorizon"), rs.horizonColor.toLinear());
    gl::Uniform3f(sky_.loc("uToLight"), toLight.x, toLight.y, toLight.z);
    setColour(sky_.loc("uSunColor"), sun);
    // A zero disc sits beyond any cosine.
    gl::Uniform1f(sky_.loc("uSunCos"), disc > 0 ? std::cos(disc * kDegToRad) : 2.0f);
    gl::Uniform1f(sky_.loc("uLumaInAlpha"), lumaInAlpha_ ? 1.0f : 0.0f);
    // GL_LESS would refuse a fragment at exactly the cleared depth of 1. With less or equal, a sky
    // on the far plane still shows where nothing was drawn.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    gl::Enable(GL_CULL_FACE);
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_LESS);
}

// Reads sceneTex_ and draws into the framebuffer drawFrame has bound, which needs a depth buffer
// of its own to hold the edge mask. Both draws cover the screen with one triangle.
void GlRenderBackend::drawEdgeFilter(int w, int h, RenderStats& stats) {
    // Copy the frame, marking edges with depth 0 and the rest with 1; then
    // blend at depth 0.5 where the mark is below it. llvmpipe tests depth
    // before shading and skips blocks that fail whole, so the blend's
    // filtered reads are paid only around edges.
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    // GL writes depth only while the depth test is enabled, so the mark pass keeps it on and lets
    // everything through with GL_ALWAYS.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::DepthFunc(GL_ALWAYS);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, sceneTex_);
    gl::BindVertexArray(emptyVao_);
    gl::UseProgram(edgeMark_.id);
    gl::Uniform1i(edgeMark_.loc("uFrame"), 0);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::DepthMask(GL_FALSE);
    // 0.5 is greater than a marked 0 but not greater than 1, so only edge pixels are shaded again.
    // With depth writes off the blend leaves the mask as it is.
    gl::DepthFunc(GL_GREATER);
    gl::UseProgram(post_.id);
    gl::Uniform1i(post_.loc("uFrame"), 0);
    gl::Uniform2f(post_.loc("uTexel"), 1.0f / float(w), 1.0f / float(h));
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls += 2;
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
}

// Draws over the whole scene, as the depth test is off. Once linesUnavailable_ is set it gives up
// for good, so a program the driver refuses is not compiled and logged again each frame. Blending
// stays on afterwards; the later passes and the next drawFrame set the state they need.
void GlRenderBackend::drawDebugLines(const std::vector<DebugLine>& lines, const Mat4& viewProj, RenderStats& stats) {
    if (lines.empty() || linesUnavailable_) return;
    if (!lines_.id) {
        // Made when first needed: play draws no debug lines, and a driver
        // holds every program it has built (about 0.6 MB for this one in Mesa).
        std::string error;
        if (!makeProgram(lines_, lineVertexShader(), lineFragmentShader(), &error)) {
            Log::error("renderer: debug lines unavailable: " + error);
            if (lines_.id) gl::DeleteProgram(lines_.id);
            lines_.id = 0;
            linesUnavailable_ = true;
            return;
        }
    }
    std::vector<LineVertex> v;
    v.reserve(lines.size() * 2);
    for (const DebugLine& l : lines) {
        v.push_back({l.a.x, l.a.y, l.a.z, l.rgba});
        v.push_back({l.b.x, l.b.y, l.b.z, l.rgba});
    }
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);  // the luma below stays
    gl::UseProgram(lines_.id);
    gl::UniformMatrix4fv(lines_.loc("uViewProj"), 1, GL_FALSE, viewProj.m);
    gl::BindVertexArray(lineVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(LineVertex)), v.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_LINES, 0, GLsizei(v.size()));
    ++stats.drawCalls;
}

// Draws the commands in list order, later ones over earlier ones. Vertices are in the list's own
// screen size, which the shader receives as uScreen; sx and sy turn clip rectangles into target
// pixels, the unit of the scissor test.
void GlRenderBackend::drawInterface(const UiDrawList& list, int w, int h, RenderStats& stats) {
    if (list.commands.empty() || list.vertices.empty()) return;
    float sw = float(list.screenWidth > 0 ? list.screenWidth : w);
    float sh = float(list.screenHeight > 0 ? list.screenHeight : h);
    float sx = float(w) / sw, sy = float(h) / sh;
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(uiSolid_.id);
    gl::Uniform2f(uiSolid_.loc("uScreen"), sw, sh);
    gl::UseProgram(ui_.id);
    gl::Uniform2f(ui_.loc("uScreen"), sw, sh);
    gl::Uniform1i(ui_.loc("uTex"), 0);
    const Program* bound = &ui_;
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(uiVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                   GL_STREAM_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * 4), list.indices.data(), GL_STREAM_DRAW);
    bool scissor = false;
    for (const UiDrawCommand& c : list.commands) {
        // Skips a command whose indices would run past the end of the uploaded buffer. The sum is
        // taken in size_t.
        if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > list.indices.size()) continue;
        if (c.clipW >= 0) {
            if (!scissor) gl::Enable(GL_SCISSOR_TEST);
            scissor = true;
            // Clip rectangles count from the top, GL's scissor from the bottom. With a 2560 x 1440
            // list on a 1280 x 720 target, a clip at 101, 100 of size 51 x 40 becomes x 50, width
            // 26, top 50 and height 20, so its lower edge is 720 - 70 = 650.
            int x = int(std::floor(float(c.clipX) * sx)), y = int(std::floor(float(c.clipY) * sy));
            int cw = int(std::ceil(float(c.clipW) * sx)), ch = int(std::ceil(float(std::max(c.clipH, 0)) * sy));
            gl::Scissor(x, h - (y + ch), cw, ch);
        } else if (scissor) {
            gl::Disable(GL_SCISSOR_TEST);
            scissor = false;
        }
        // Panels and bars need no texture read; a malformed texture draws as white.
        const unsigned tex = c.texture ? gpuTexture(*c.texture) : whiteTex_;
        // A command without a texture yields whiteTex_, so c.texture is set whenever ui_ is
        // chosen; the read of alphaOnly below relies on that.
        const Program* want = tex == whiteTex_ ? &uiSolid_ : &ui_;
        if (want != bound) {
            gl::UseProgram(want->id);
            bound = want;
        }
        if (want == &ui_) {
            gl::BindTexture(GL_TEXTURE_2D, tex);
            gl::Uniform1i(ui_.loc("uAlphaOnly"), c.texture->alphaOnly ? 1 : 0);
        }
        gl::DrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<void*>(size_t(c.firstIndex) * 4));
        ++stats.drawCalls;
    }
    // The scissor test also cuts blits and clears. Left on, it would crop the resolve in drawFrame
    // and the next frame's clear.
    if (scissor) gl::Disable(GL_SCISSOR_TEST);
}

// 0 means that the surface reports no size or an empty one.
float GlRenderBackend::aspect() const {
    int w = 0, h = 0;
    if (surface_.drawableSize) surface_.drawableSize(w, h);
    return w > 0 && h > 0 ? float(w) / float(h) : 0.0f;
}

// Draws one frame into the window or, with `offscreen`, into a target that readFrame can fetch.
// Without a camera just the clear colour and the interface are seen.
void GlRenderBackend::drawFrame(const RenderQueue& q, const std::vector<DebugLine>& lines, RenderStats& stats,
                                bool offscreen) {
    ++frame_;
    int w = 1280, h = 720;
    if (surface_.drawableSize) surface_.drawableSize(w, h);
    // A surface may report an empty size; the lower bound keeps the targets and the aspect ratio
    // valid.
    w = std::max(w, 1);
    h = std::max(h, 1);
    int level = QualitySettings::level();
    const int samples = std::min(msaaSamplesForQuality(level), maxSamples_);
    const bool filtered = samples == 0 && edgeFilterForQuality(level);
    // Without multisampling or the edge filter the window is drawn directly
    // (a full-screen copy costs llvmpipe about a quarter of the frame);
    // screenshots draw offscreen. The offscreen targets exist only when used.
    const bool direct = !offscreen && samples == 0 && !filtered;
    if (!direct) ensureTargets(w, h, samples, filtered, offscreen);
    else if (sceneFbo_) releaseTargets();
    stats.width = w;
    stats.height = h;
    stats.msaaSamples = samples;
    stats.edgeFilter = filtered;
    stats.objects = q.objectCount;

    // A freed mesh may have left its address to a new one with the same version. The entry's weak
    // owner then no longer locks to this mesh, so the copy is marked stale and gpuMesh uploads it
    // again. This has to come before the first pass, as the passes call gpuMesh.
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
    // Grows to at least twice the old capacity, so a slowly growing scene does not reallocate each
    // frame: from 1000 bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000.
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (!q.instances.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(q.instances.size() * sizeof(InstanceData)), q.instances.data());
    if (!q.casters.empty())
        gl::BufferSubData(GL_ARRAY_BUFFER, GLintptr(q.instances.size() * sizeof(InstanceData)),
                          GLsizeiptr(q.casters.size() * sizeof(InstanceData)), q.casters.data());

    // The passes start from this state, and the previous frame may have left blending on or the
    // depth test off. Depth writes must be on before the clears below, because a clear obeys the
    // depth mask.
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // Meshes wind clockwise seen from outside (left-handed frame).
    gl::FrontFace(GL_CW);

    bool shadows = q.sun && q.sun->shadows && !q.casters.empty();
    // Reset here because drawShadowPass, which fills them, does not run in a frame without
    // shadows.
    cascadeTexelWorld_[0] = cascadeTexelWorld_[1] = 0;
    cascadeCount_ = 1;
    if (shadows) drawShadowPass(q, stats);

    gl::BindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : sceneFbo_);
    gl::Viewport(0, 0, w, h);
    // Shown only where the sky is not drawn (no camera).
    const Color sky = q.settings.horizonColor;
    gl::ClearColor(sky.r, sky.g, sky.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Mat4 viewProj;
    if (q.camera) {
        // Set before viewProjection, whose projection depends on it.
        q.camera->aspect = float(w) / float(h);
        viewProj = q.camera->viewProjection();
        // Elsewhere the frame's alpha stays opaque (a window may show it).
        lumaInAlpha_ = filtered;
        drawScene(q, stats, viewProj, shadows, level);
        drawDebugLines(lines, viewProj, stats);
    }
    if (filtered) {
        // Smooth the scene's edges into the window (or the offscreen frame);
        // the interface goes on top unfiltered, so text stays crisp.
        gl::BindFramebuffer(GL_FRAMEBUFFER, offscreen ? resolveFbo_ : 0);
        drawEdgeFilter(w, h, stats);
    }
    // Goes into whatever is bound by now: the window, the resolve target after an offscreen edge
    // filter, or the scene target, from where the interface passes through the copies below.
    if (q.ui) drawInterface(*q.ui, w, h, stats);

    // Resolve (multisampled) and show.
    if (!direct) {
        unsigned shown = filtered ? resolveFbo_ : sceneFbo_;
        // ES 3.0 resolves multisampled colour only between equal formats and equal rectangles. The
        // RGBA8 resolve target meets that whatever the window's format is; a plain copy then
        // reaches the window.
        if (samples_ > 0) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            shown = resolveFbo_;
        }
        // After the edge filter on screen the picture is already in the window, so nothing is
        // copied.
        if (!offscreen && !filtered) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, shown);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (offscreen) {
            readFbo_ = shown;
            haveFrame_ = true;
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::BindVertexArray(0);
    stats.targetBytes = targetBytes();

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
        // Runs every 120 frames and drops what was last used more than 120 frames ago, so a copy
        // outlives its last use by 121 to 240 frames: one used in frame 119 goes at 240, one used
        // in 120 at 360. The key is not followed, as the mesh may be gone by now.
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

// Needs an earlier drawFrame with `offscreen` and targets not released since. w and h are the size
// of those targets, not the window's present size; on failure the outputs are left alone.
bool GlRenderBackend::readFrame(int& w, int& h, std::vector<uint8_t>& rgba, std::string* error) {
    if (!haveFrame_) {
        if (error) *error = "no offscreen frame has been drawn";
        return false;
    }
    w = targetW_;
    h = targetH_;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down. The scene is opaque.
    size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle: of 5 rows, 0 with 4 and 1 with 3, while row 2
    // stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending the interface changes the stored alpha: 0.5 over 1 leaves 0.5 x 0.5 + 1 x 0.5 =
    // 0.75, which would make the image see-through there.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace tp
