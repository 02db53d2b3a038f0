#pragma once
// Internal: the OpenGL 3.3 core / OpenGL ES 3.0 backend.

#include <map>
#include <memory>
#include <string>

#include "engine/render/gl_surface.h"
#include "engine/render/render_backend.h"

namespace tp {

struct UiDrawList;

struct UiTexture;

class GlRenderBackend : public RenderBackend {
public:
    // Takes the surface whose GL context is current. Returns null (with the
    // reason) when the context lacks what the renderer needs.
    static std::unique_ptr<GlRenderBackend> create(GlSurface surface, std::string* error);
    ~GlRenderBackend() override;

    const char* name() const override { return gles_ ? "opengl-es" : "opengl"; }
    bool hasDisplay() const override { return true; }
    float aspect() const override;
    void drawFrame(const RenderQueue& queue, const std::vector<DebugLine>& lines, RenderStats& stats,
                   bool offscreen) override;
    bool readFrame(int& w, int& h, std::vector<uint8_t>& rgba, std::string* error) override;
    void releaseSceneResources() override;

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        // The mesh this copy was made from: a new mesh at a freed one's
        // address must not inherit its geometry.
        std::weak_ptr<const Mesh> owner;
        bool stale = true;
    };
    struct GpuTexture {
        unsigned id = 0;
        uint64_t version = 0;
        uint64_t serial = 0;
        int w = 0, h = 0;
        const void* data = nullptr;
        uint64_t lastUsed = 0;
    };
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int loc(const char* n);
    };

    explicit GlRenderBackend(GlSurface surface) : surface_(std::move(surface)) {}
    bool init(std::string* error);
    bool makeProgram(Program& p, const std::string& vs, const std::string& fs, std::string* error);
    Program& sceneProgram(int quality, int pattern);
    void ensureTargets(int w, int h, int samples, bool filtered, bool offscreen);
    void makeSceneTarget(int w, int h, int samples, bool filtered);
    void makeResolve(int w, int h, bool filtered);
    void ensureShadowMap(int size);
    GpuMesh& gpuMesh(const Mesh& m);
    unsigned gpuTexture(const UiTexture& t);
    void bindInstances(size_t byteOffset);
    void drawShadowPass(const RenderQueue& q, RenderStats& stats);
    void drawScene(const RenderQueue& q, RenderStats& stats, const Mat4& viewProj, bool shadows, int quality);
    void drawSky(const RenderQueue& q, RenderStats& stats);
    void drawEdgeFilter(int w, int h, RenderStats& stats);
    void drawDebugLines(const std::vector<DebugLine>& lines, const Mat4& viewProj, RenderStats& stats);
    void drawInterface(const UiDrawList& list, int w, int h, RenderStats& stats);
    void releaseTargets();
    void releaseResolve();
    size_t targetBytes() const;

    GlSurface surface_;
    bool gles_ = false;
    uint64_t frame_ = 0;
    static constexpr int kPatternKinds = 5;  // MaterialPattern::None .. Stripes
    Program scenePrograms_[4][kPatternKinds];  // by quality level and pattern, made when first used
    Program sky_, post_, edgeMark_, shadow_, lines_, ui_, uiSolid_;
    unsigned emptyVao_ = 0;  // full-screen passes make their vertices from gl_VertexID
    // This frame's shadow cascades (near, far) and their texels' world size.
    Mat4 cascades_[2];
    float cascadeTexelWorld_[2] = {0, 0};
    int cascadeCount_ = 1;
    bool lumaInAlpha_ = false;  // this frame feeds the edge filter, which reads luma from alpha
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned whiteTex_ = 0;
    // Scene target (multisampled when samples_ > 0, a texture the edge filter
    // reads when filtered_) and the single-sampled final frame offscreen.
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, sceneTex_ = 0;
    unsigned resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;  // depth: the edge filter's marks
    int targetW_ = 0, targetH_ = 0, samples_ = -1, maxSamples_ = 0;
    bool filtered_ = false;
    unsigned readFbo_ = 0;  // holds the last offscreen frame
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;  // one cascade's edge; the map holds two side by side
    bool haveFrame_ = false;
    bool reportedError_ = false;
    bool linesUnavailable_ = false;
    std::map<const Mesh*, GpuMesh> meshes_;
    std::map<const UiTexture*, GpuTexture> textures_;
};

}  // namespace tp
