// The look through the real window and OpenGL (Xvfb or SDL's offscreen
// driver): sky gradient, distance fog, baked grounding and patterns on a
// small reference yard, at every quality level, on OpenGL and OpenGL ES.
// Skips without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/runtime.h"
#include "engine/render/ambient_occlusion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"

using namespace tp;

namespace {

constexpr Color kHorizon = Color::hex(0xd0e0f0);

// A long grey yard seen level from 2 m up: a red block near, a big red block
// far off in the fog, a static block whose occlusion is baked into the
// ground, and a checkered tile.
void buildYard(World& w) {
    RenderSettings& rs = RenderSettings::of(w);
    rs.skyColor = Color::hex(0x1f4f9f);
    rs.horizonColor = kHorizon;
    rs.fogStart = 5;
    rs.fogEnd = 220;
    GameObject* sun = w.createObject("Sun");
    sun->transform().setRotation(Quat::euler(40, 30, 0));
    sun->addComponent<Light>()->shadows = false;  // grounding here comes from occlusion alone
    GameObject* floor = w.createObject("Floor");
    floor->transform().setLocalScale({30, 1, 30});
    auto* ground = floor->addComponent<MeshRenderer>(Primitive::Plane, Color(0.7f, 0.7f, 0.7f));
    ground->castShadows = false;
    auto block = [&](const char* name, Vec3 at, float size) {
        GameObject* o = w.createObject(name);
        o->transform().setPosition(at);
        o->transform().setLocalScale(Vec3::one() * size);
        return o->addComponent<MeshRenderer>(Primitive::Box, Color(0.85f, 0.1f, 0.1f));
    };
    block("Near", {-2.5f, 0.5f, 10}, 1);
    block("Far", {0, 15, 140}, 30);
    auto* crate = block("Crate", {3, 0.5f, 8}, 1);
    crate->setColor(Color(0.6f, 0.6f, 0.6f));
    bakeAmbientOcclusion({ground, crate});
    GameObject* tile = w.createObject("Tile");
    tile->transform().setPosition({-1, 0.01f, 5});
    tile->transform().setLocalScale({0.2f, 1, 0.2f});  // 2 m
    Material checker{.name = "checker", .color = Color(0.9f, 0.9f, 0.9f)};
    checker.pattern = MaterialPattern::Checker;
    checker.patternColor = Color(0.1f, 0.1f, 0.1f);
    checker.patternScale = 2;  // half-metre cells
    tile->addComponent<MeshRenderer>(Primitive::Plane, checker)->castShadows = false;
    GameObject* cam = w.createObject("Cam");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 2, 0});
    cam->transform().lookAt({0, 2, 10});
    cam->addComponent<Camera>();
}

// A white card turned 30 degrees in front of a black wall, both unlit and
// out of the fog: every level draws the same two colours, and only edge
// smoothing puts anything between them.
void buildCard(World& w) {
    RenderSettings& rs = RenderSettings::of(w);
    rs.fogStart = 500;
    rs.fogEnd = 600;
    auto unlit = [&](const char* name, Vec3 at, Vec3 size, float roll, Color c) {
        GameObject* o = w.createObject(name);
        o->transform().setPosition(at);
        o->transform().setRotation(Quat::euler(0, 0, roll));
        o->transform().setLocalScale(size);
        Material m{.name = name, .color = c};
        m.unlit = true;
        o->addComponent<MeshRenderer>(Primitive::Box, m)->castShadows = false;
    };
    unlit("Wall", {0, 0, 12}, {60, 60, 1}, 0, Color(0, 0, 0));
    unlit("Card", {0, 0, 6}, {2, 2, 0.1f}, 30, Color(1, 1, 1));
    GameObject* cam = w.createObject("Cam");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, 0});
    cam->transform().lookAt({0, 0, 10});
    cam->addComponent<Camera>();
}

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Color at(Vec3 screen) const {
        int x = std::clamp(int(screen.x), 0, w - 1), y = std::clamp(int(screen.y), 0, h - 1);
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

float lum(Color c) { return (c.r + c.g + c.b) / 3; }
float gap(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// One runtime per context kind; its log errors about the renderer collected.
class Look {
public:
    explicit Look(bool gles) {
        if (gles) setenv("TETRAPOD_GL", "es", 1);
        RuntimeOptions o;
        o.quietLog = true;
        rt_ = std::make_unique<Runtime>(o);
        unsetenv("TETRAPOD_GL");
        rt_->world().registerScene("LookYard", buildYard);
        rt_->world().registerScene("LookCard", buildCard);
        rs_ = rt_->world().system<RenderSystem>();
        logId_ = Log::addListener([this](LogLevel l, std::string_view text) {
            if (l == LogLevel::Error && text.find("renderer") != std::string_view::npos) errors.emplace_back(text);
        });
    }
    ~Look() { Log::removeListener(logId_); }
    bool drawing() const { return rs_ && rs_->hasDisplay(); }
    const char* backend() const { return rs_->backendName(); }
    Frame frame(int quality, const char* scene = "LookYard") {
        QualitySettings::setLevel(quality);
        rt_->world().loadSceneNow(scene);
        for (int i = 0; i < 3; ++i) rt_->runOneFrame();
        Frame f;
        std::string err;
        EXPECT_TRUE(rs_->readFrame(f.w, f.h, f.px, &err)) << err;
        return f;
    }
    Vec3 screen(Vec3 world, const Frame& f) const { return Camera::main()->worldToScreenPoint(world, f.w, f.h); }
    std::vector<std::string> errors;

private:
    std::unique_ptr<Runtime> rt_;
    RenderSystem* rs_ = nullptr;
    int logId_ = 0;
};

// What every quality level and context must show of the yard.
void expectTheYardLooksRight(Look& look, const Frame& f, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_GT(f.w, 0);
    // The sky: deep overhead, pale at the horizon (the horizon is the middle row).
    Color top = f.at({float(f.w) / 2, 4, 0}), low = f.at({float(f.w) / 2, float(f.h) / 2 - 12, 0});
    EXPECT_LT(lum(top) + 0.08f, lum(low)) << "top " << lum(top) << " horizon " << lum(low);
    EXPECT_GT(top.b, top.r + 0.2f) << "blue overhead";
    // Fog: the far block has gone most of the way to the fog colour; the near one is red.
    Color nearBlock = f.at(look.screen({-2.5f, 0.5f, 9.5f}, f)), farBlock = f.at(look.screen({0, 15, 125}, f));
    EXPECT_GT(nearBlock.r, nearBlock.g + 0.3f) << "the near block shows its colour";
    EXPECT_LT(gap(farBlock, kHorizon), 0.5f * gap(nearBlock, kHorizon))
        << "far " << farBlock.r << " " << farBlock.g << " " << farBlock.b;
    // Grounding without any shadow map: the ground at the crate's foot is
    // darker than the open ground beside it.
    float foot = lum(f.at(look.screen({3, 0, 7.4f}, f))), open = lum(f.at(look.screen({1, 0, 7.4f}, f)));
    EXPECT_LT(foot + 0.05f, open) << "foot " << foot << " open " << open;
    // The checker tile: neighbouring half-metre cells differ.
    float a = lum(f.at(look.screen({-1.25f, 0.01f, 5.25f}, f))), b = lum(f.at(look.screen({-0.75f, 0.01f, 5.25f}, f)));
    EXPECT_GT(std::fabs(a - b), 0.3f) << "cells " << a << " " << b;
}

}  // namespace

TEST(RenderLook, SkyFogGroundingAndPatternsAtEveryQualityLevel) {
    Look look(false);
    if (!look.drawing()) GTEST_SKIP() << "no OpenGL display available";
    for (int q = 0; q <= 3; ++q) expectTheYardLooksRight(look, look.frame(q), "quality " + std::to_string(q));
    EXPECT_TRUE(look.errors.empty()) << look.errors.front();
    QualitySettings::setLevel(2);
}

TEST(RenderLook, AnEsContextDrawsTheSameYardWithoutAGlError) {
    Look look(true);
    if (!look.drawing()) GTEST_SKIP() << "no OpenGL ES context available";
    ASSERT_STREQ(look.backend(), "opengl-es");
    for (int q = 0; q <= 3; ++q) expectTheYardLooksRight(look, look.frame(q), "ES, quality " + std::to_string(q));
    EXPECT_TRUE(look.errors.empty()) << look.errors.front();
    QualitySettings::setLevel(2);
}

// Pixels of a frame between black and white (not within 8 steps of either),
// and whether any lies away from the card's edges.
struct Greys {
    int count = 0;
    bool offEdge = false;
};
Greys greysOf(const Frame& f) {
    Greys g;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const uint8_t* p = &f.px[(size_t(y) * size_t(f.w) + size_t(x)) * 4];
            if (p[0] <= 8 || p[0] >= 247) continue;
            ++g.count;
            // A grey pixel must have both colours within the filter's reach (its
            // blend reads up to about three pixels along the edge's normal).
            bool dark = false, light = false;
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    int xx = std::clamp(x + dx, 0, f.w - 1), yy = std::clamp(y + dy, 0, f.h - 1);
                    uint8_t v = f.px[(size_t(yy) * size_t(f.w) + size_t(xx)) * 4];
                    dark |= v <= 8;
                    light |= v >= 247;
                }
            g.offEdge |= !(dark && light);
        }
    return g;
}

TEST(RenderLook, TheDefaultLevelSmoothsEdgesAndLeavesFlatAreasAsDrawn) {
    Look look(false);
    if (!look.drawing()) GTEST_SKIP() << "no OpenGL display available";
    Greys hard = greysOf(look.frame(1, "LookCard")), smooth = greysOf(look.frame(2, "LookCard"));
    EXPECT_LT(hard.count, 20) << "without smoothing the card's edges are hard";
    // Four edges of about 300 pixels each: most of their pixels soften.
    EXPECT_GT(smooth.count, 400);
    EXPECT_FALSE(smooth.offEdge) << "smoothing reached a flat area";
    EXPECT_TRUE(look.errors.empty()) << look.errors.front();
    QualitySettings::setLevel(2);
}
