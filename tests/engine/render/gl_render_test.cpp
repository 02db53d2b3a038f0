// The OpenGL renderer through the real runtime and window (Xvfb or SDL's
// offscreen driver): lighting, shadows, quality levels, debug lines, the
// interface list, screenshots and the Showcase scene. Skips without GL.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/debug_draw.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ui_draw_list.h"
#include "engine/platform/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "samples/samples.h"

using namespace tp;

namespace {

// Takes the base folder from TETRAPOD_TEST_TMP, or /tmp when that is unset, and appends "/render".
// create_directories accepts a folder that is already there and throws if it cannot make one, so
// callers can write into the result straight away.
std::string tmpDir() {
    const char* t = std::getenv("TETRAPOD_TEST_TMP");
    std::string d = std::string(t ? t : "/tmp") + "/render";
    std::filesystem::create_directories(d);
    return d;
}

// A picture read back from the renderer: w * h pixels of four bytes each, rows packed without
// padding and row 0 at the top, the same way up as the points screen() returns.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Mean brightness (0..255) of a 5x5 patch around (x, y).
    float lum(float x, float y) const {
        float sum = 0;
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int xx = int(x) + dx, yy = int(y) + dy;
                // Pixels of the patch outside the picture are left out of the mean, so a point
                // near the border averages fewer than 25. A patch wholly outside gives 0, which
                // reads as black.
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                const uint8_t* p = &px[(size_t(yy) * size_t(w) + size_t(xx)) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0f;
                ++n;
            }
        return n ? sum / float(n) : 0;
    }
    // Pointer to the four RGBA bytes of one pixel. There is no range check as in lum(), so x must
    // lie in 0..w-1 and y in 0..h-1. The pointer lives only as long as px is left alone.
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

// One runtime and window serve the whole suite. Each test gets a fresh fixture object, loads its
// scene, runs frames and reads pixels back, so whatever a test changes outside the scene stays
// changed for the next one unless it is put back.
class GlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RuntimeOptions o;
        o.quietLog = true;
        runtime_ = new Runtime(o);
        registerSamples(runtime_->world());
        // A box on a floor, lit at 45 degrees from behind the camera's left.
        runtime_->world().registerScene("RenderTestBox", [](World& w) {
            GameObject* sun = w.createObject("Sun");
            sun->transform().setRotation(Quat::euler(45, 0, 0));
            sun->addComponent<Light>()->shadowStrength = 1;
            GameObject* floor = w.createObject("Floor");
            floor->transform().setLocalScale({2, 1, 2});
            floor->addComponent<MeshRenderer>(Primitive::Plane, Color(0.8f, 0.8f, 0.8f))->castShadows = false;
            GameObject* box = w.createObject("Box");
            // With its centre at y = 1 and a scale of 2, the box stands on the floor and spans
            // -1..1 in x and z and 0..2 in y. The sample points in the tests rely on these
            // numbers.
            box->transform().setPosition({0, 1, 0});
            box->transform().setLocalScale({2, 2, 2});
            box->addComponent<MeshRenderer>(Primitive::Box, Color(0.8f, 0.8f, 0.8f));
            GameObject* cam = w.createObject("Cam");
            cam->setTag("MainCamera");
            cam->transform().setPosition({-10, 6, 0});
            cam->transform().lookAt({0, 0, 1});
            cam->addComponent<Camera>();
        });
    }
    static void TearDownTestSuite() {
        delete runtime_;
        runtime_ = nullptr;
    }
    void SetUp() override {
        // Any call outside what the context offers shows up as a logged GL error.
        logId_ = Log::addListener([this](LogLevel l, std::string_view text) {
            if (l == LogLevel::Error && text.find("renderer") != std::string_view::npos) glErrors_.emplace_back(text);
        });
        rs_ = runtime_->world().system<RenderSystem>();
        ASSERT_NE(rs_, nullptr);
        if (!rs_->hasDisplay()) GTEST_SKIP() << "no OpenGL display available";
        ASSERT_STREQ(rs_->backendName(), "opengl");
        // The quality level outlives a test, and the test that steps through the levels ends on 3,
        // so each test starts again from 2.
        QualitySettings::setLevel(2);
    }
    void TearDown() override {
        Log::removeListener(logId_);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty vector.
        EXPECT_TRUE(glErrors_.empty()) << glErrors_.front();
    }
    // Replaces the scene at once and then runs the given number of frames. Loading builds the
    // objects anew, so edits a test made to a light or material of the scene do not reach the next
    // test.
    void load(const std::string& scene, int frames = 3) {
        runtime_->world().loadSceneNow(scene);
        for (int i = 0; i < frames; ++i) runtime_->runOneFrame();
    }
    // Reads the current picture without running a game frame. A failed read is recorded as a test
    // failure but does not end the test, so the caller goes on with whatever is in the returned
    // Frame.
    Frame grab() {
        Frame f;
        std::string err;
        EXPECT_TRUE(rs_->readFrame(f.w, f.h, f.px, &err)) << err;
        return f;
    }
    // Projects a world point through the main camera to pixels of the given frame. It needs a
    // loaded scene with a camera, and the camera must not have moved since the frame was taken if
    // the point is to match it.
    Vec3 screen(Vec3 world, const Frame& f) { return Camera::main()->worldToScreenPoint(world, f.w, f.h); }

    static Runtime* runtime_;
    RenderSystem* rs_ = nullptr;
    int logId_ = 0;
    std::vector<std::string> glErrors_;
};
Runtime* GlRender::runtime_ = nullptr;

}  // namespace

TEST_F(GlRender, LitAndUnlitSidesAndAShadowDarkerThanTheLitFloor) {
    load("RenderTestBox");
    Frame f = grab();
    ASSERT_EQ(f.w, 1280);
    ASSERT_EQ(f.h, 720);
    Vec3 d = Light::sun()->direction();
    ASSERT_LT(d.y, -0.5f);  // shining down and towards +z
    ASSERT_GT(d.z, 0.5f);

    Vec3 top = screen({0, 2, 0}, f);          // faces up: lit
    // This face's normal (-1, 0, 0) is at right angles to the light, whose direction has no x
    // part, so the sun adds nothing here.
    Vec3 side = screen({-1, 1, 0}, f);        // faces -x, across the light: ambient only
    // At 45 degrees the shadow of the top edge, 2 units up, lands 2 units further along z. The box
    // ends at z = 1, so its shadow covers the floor from z = 1 to z = 3, and z = 2.2 is well
    // inside.
    Vec3 shadow = screen({0, 0, 2.2f}, f);    // floor behind the box along the light
    Vec3 litFloor = screen({0, 0, -4}, f);
    Vec3 sky = screen({0, 40, 200}, f);
    float lTop = f.lum(top.x, top.y), lSide = f.lum(side.x, side.y);
    float lShadow = f.lum(shadow.x, shadow.y), lFloor = f.lum(litFloor.x, litFloor.y);
    EXPECT_GT(lTop, lSide + 40) << "top " << lTop << " side " << lSide;
    EXPECT_GT(lFloor, lShadow + 40) << "lit floor " << lFloor << " shadow " << lShadow;
    // Sky shows the clear colour.
    Color skyColor = RenderSettings::current().skyColor;
    if (sky.y > 0) {
        EXPECT_NEAR(f.at(int(sky.x), int(sky.y))[2], skyColor.b * 255, 2);
    }

    // Without shadows the same floor spot is lit like the rest.
    Light::sun()->shadows = false;
    runtime_->runOneFrame();
    Frame g = grab();
    // The same pixel as before is compared with the brightness the open floor had in the first
    // frame. The margin of 12 allows for small shading differences across the floor and is far
    // below the gap of 40 required above.
    EXPECT_NEAR(g.lum(shadow.x, shadow.y), lFloor, 12);
    // With the only light casting no shadow, no map should be rendered, which the statistics
    // report as size 0.
    EXPECT_EQ(rs_->stats().shadowMapSize, 0);
}

TEST_F(GlRender, QualityLevelsChangeShadowMapAndMultisampling) {
    load("RenderTestBox", 1);
    // The expected values come from the same lookup functions that belong to the quality settings,
    // so changing a level's sizes needs no edit here. The brightness check then proves that the
    // map is really used, not just allocated.
    for (int level : {0, 1, 2, 3}) {
        QualitySettings::setLevel(level);
        runtime_->runOneFrame();
        EXPECT_EQ(rs_->stats().shadowMapSize, shadowMapSizeForQuality(level)) << "level " << level;
        EXPECT_EQ(rs_->stats().msaaSamples, msaaSamplesForQuality(level)) << "level " << level;
        // Every level still draws the shadow.
        Frame f = grab();
        Vec3 shadow = screen({0, 0, 2.2f}, f), lit = screen({0, 0, -4}, f);
        EXPECT_GT(f.lum(lit.x, lit.y), f.lum(shadow.x, shadow.y) + 40) << "level " << level;
    }
}

TEST_F(GlRender, OffscreenTargetsLiveOnlyWhileUsedAndComeBackTheSame) {
    load("RenderTestBox", 1);
    // Each level's first screenshot, taken after another level's frames.
    std::map<int, std::vector<uint8_t>> first;
    for (int pass = 0; pass < 2; ++pass)
        for (int level : {2, 0, 3, 1}) {
            QualitySettings::setLevel(level);
            runtime_->runOneFrame();
            const RenderStats& s = rs_->stats();
            const size_t px = size_t(s.width) * size_t(s.height);
            const size_t shadow = size_t(shadowMapSizeForQuality(level)) * size_t(shadowMapSizeForQuality(level)) * 4;
            // On screen: the filtered level keeps only the scene it filters, the
            // multisampled one its samples and the resolved frame, the others draw
            // straight into the window.
            size_t frameSized = level == 2 ? px * 8 : level == 3 ? px * 4 * 8 + px * 4 : 0;
            EXPECT_EQ(s.targetBytes, frameSized + shadow) << "level " << level;
            std::vector<uint8_t> shot = grab().px;
            if (pass == 0) first[level] = shot;
            else EXPECT_TRUE(shot == first[level]) << "level " << level << " drew differently the second time";
        }
}

TEST_F(GlRender, MaterialSwitchChangesTheDrawnColour) {
    load("RenderTestBox", 1);
    auto* box = runtime_->world().find("Box")->getComponent<MeshRenderer>();
    // The material at index 1 is flagged unlit, so lighting cannot alter the colour and the
    // channels can be compared exactly. The grey at index 0 would come out shaded.
    box->setMaterials({Material{"grey", Color(0.8f, 0.8f, 0.8f)}, Material{"red", Color(1, 0, 0), true}});
    ASSERT_TRUE(box->setMaterialIndex(1));
    runtime_->runOneFrame();
    Frame f = grab();
    Vec3 side = screen({-1, 1, 0}, f);
    const uint8_t* p = f.at(int(side.x), int(side.y));
    EXPECT_EQ(p[0], 255);  // unlit: exactly the material colour
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);

    // Half see-through: blends evenly with what lies behind (the floor, lit
    // now that the see-through box casts no shadow).
    box->gameObject().setActive(false);
    runtime_->runOneFrame();
    Frame behind = grab();
    box->gameObject().setActive(true);
    box->setMaterial(Material{"glass", Color(1, 0, 0, 0.5f), true});
    runtime_->runOneFrame();
    Frame glass = grab();
    const uint8_t* under = behind.at(int(side.x), int(side.y));
    const uint8_t* over = glass.at(int(side.x), int(side.y));
    // An even blend of red over the floor: if the floor's red were 180, the result would be 127.5
    // + 90 = 217.5. Green and blue get nothing from the glass, so they fall to half. The margin of
    // 3 covers rounding.
    EXPECT_NEAR(over[0], 0.5 * 255 + 0.5 * under[0], 3);
    EXPECT_NEAR(over[1], 0.5 * under[1], 3);
    EXPECT_NEAR(over[2], 0.5 * under[2], 3);
}

TEST_F(GlRender, DebugLinesDrawOverTheSceneForOneFrame) {
    load("RenderTestBox", 1);
    // A vertical line hidden behind the box would still show: lines draw on top.
    DebugDraw::line({0.5f, 0.2f, 0.5f}, {0.5f, 1.8f, 0.5f}, 0x00ff00ffu);
    runtime_->runOneFrame();
    EXPECT_TRUE(DebugDraw::lines().empty());
    Frame f = grab();
    Vec3 mid = screen({0.5f, 1.0f, 0.5f}, f);
    bool green = false;
    // The line is thin and the projected position is cut to whole pixels, so two columns on either
    // side are searched as well.
    for (int dx = -2; dx <= 2 && !green; ++dx) {
        const uint8_t* p = f.at(int(mid.x) + dx, int(mid.y));
        green = p[1] > 200 && p[0] < 60 && p[2] < 60;
    }
    EXPECT_TRUE(green);
    // Nothing queued the line again, so this frame must show the grey box there, whose red and
    // green are about equal and cannot pass the green test.
    runtime_->runOneFrame();
    Frame g = grab();
    const uint8_t* p = g.at(int(mid.x), int(mid.y));
    EXPECT_FALSE(p[1] > 200 && p[0] < 60);
}

TEST_F(GlRender, InterfaceListDrawsInScreenPixelsFromTheTopLeft) {
    load("RenderTestBox", 1);
    UiTexture glyph;
    glyph.width = 2;
    glyph.height = 1;
    glyph.alphaOnly = true;
    glyph.pixels = {255, 0};  // left half opaque, right half clear
    glyph.version = 1;
    UiDrawList& list = uiDrawList();
    // Appends a rectangle as four vertices and two triangles plus one draw command. Indices are
    // offset by the vertices already in the list, since all quads share one buffer. The clip
    // rectangle starts at the quad's own corner, and the default width of -1 leaves the quad
    // unclipped.
    auto quad = [&](float x0, float y0, float x1, float y1, uint32_t rgba, const UiTexture* tex, int clipW = -1) {
        uint32_t base = uint32_t(list.vertices.size());
        list.vertices.push_back({x0, y0, 0, 0, rgba});
        list.vertices.push_back({x1, y0, 1, 0, rgba});
        list.vertices.push_back({x1, y1, 1, 1, rgba});
        list.vertices.push_back({x0, y1, 0, 1, rgba});
        uint32_t first = uint32_t(list.indices.size());
        list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        list.commands.push_back({tex, first, 6, int(x0), int(y0), clipW, int(y1 - y0)});
    };
    // The frame run by load() may have left widget output in this shared list, so it is emptied
    // before the quads go in.
    list.clear();
    list.screenWidth = 1280;
    list.screenHeight = 720;
    quad(10, 20, 110, 60, 0xff0000ffu, nullptr);           // solid red, near the top-left
    quad(200, 20, 300, 60, 0x0000ffffu, &glyph);           // blue where the texture is opaque
    quad(400, 20, 500, 60, 0x00ff00ffu, nullptr, 50);      // clipped to its left half
    Frame f = grab();  // draws the list as it stands (the widget system would refill it in a frame)
    // The commands point at the local glyph texture, so the list must not keep them after this
    // function ends.
    list.clear();
    // Packs a pixel as RRGGBB without alpha, so the vertex colour 0xff0000ff is expected back as
    // 0xff0000.
    auto rgb = [&](int x, int y) {
        const uint8_t* p = f.at(x, y);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(rgb(60, 40), 0xff0000u);
    EXPECT_NE(rgb(60, 700), 0xff0000u);  // not flipped to the bottom
    // The quad runs from x = 200 to 300, so 215 samples the texture at about u = 0.15 and 290 at
    // about 0.9. Both stay away from the middle, where filtering could mix the opaque and the
    // clear texel.
    EXPECT_EQ(rgb(215, 40), 0x0000ffu);
    EXPECT_NE(rgb(290, 40), 0x0000ffu);
    // The clip is 50 wide from x = 400 and ends at 450: 420 is inside it and 480 outside, though
    // both are within the quad.
    EXPECT_EQ(rgb(420, 40), 0x00ff00u);
    EXPECT_NE(rgb(480, 40), 0x00ff00u);
}

TEST_F(GlRender, ScreenshotCommandWritesAPngAndReportsIt) {
    load("RenderTestBox", 2);
    std::string path = tmpDir() + "/shot.png";
    // Removes the picture of an earlier run, which would otherwise let the load below succeed even
    // if nothing was written.
    std::filesystem::remove(path);
    std::vector<std::string> events;
    int sink = EventStream::addSink([&](const std::string& line) { events.push_back(line); });
    EXPECT_TRUE(runtime_->console().execute("screenshot " + path));
    // Neither a missing file name nor a folder that does not exist may succeed, and neither may
    // emit an event: the count at the end allows only the one from the good call.
    EXPECT_FALSE(runtime_->console().execute("screenshot"));
    EXPECT_FALSE(runtime_->console().execute("screenshot " + tmpDir() + "/no/such/folder/x.png"));
    // The sink writes to the local events vector by reference, so it is removed before that goes
    // out of scope.
    EventStream::removeSink(sink);
    int w = 0, h = 0, n = 0;
    // The last argument makes stb deliver four channels whatever the file holds, which gives the
    // same layout as Frame::px.
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // The file holds the frame as read back.
    Frame f = grab();
    // An exact match is possible because no game frame runs between the screenshot and grab(), and
    // PNG loses nothing.
    EXPECT_EQ(std::vector<uint8_t>(img, img + size_t(w) * size_t(h) * 4), f.px);
    stbi_image_free(img);
    int shots = 0;
    for (const std::string& e : events) {
        auto j = nlohmann::json::parse(e);
        // Other kinds of event may arrive too. On a non-const json object a missing key yields
        // null, which simply does not equal the name.
        if (j["event"] == "screenshot") {
            ++shots;
            EXPECT_EQ(j["file"], path);
        }
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(GlRender, ShowcaseIsLitShadowedAndCheapToDraw) {
    load("Showcase", 5);
    Frame f = grab();
    // Not blank: many distinct colours, sky and scene both present.
    std::vector<uint32_t> seen;
    // One pixel in 16 each way gives 80 * 45 = 3600 samples at 1280x720, few enough for the linear
    // search through the colours seen.
    for (int y = 0; y < f.h; y += 16)
        for (int x = 0; x < f.w; x += 16) {
            const uint8_t* p = f.at(x, y);
            uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
    EXPECT_GT(seen.size(), 50u);
    const RenderStats& s = rs_->stats();
    EXPECT_GT(s.objects, 10);
    EXPECT_LE(s.drawCalls, 50);
    EXPECT_GT(s.shadowMapSize, 0);
    // The floor next to the box is darker on its shadowed side.
    GameObject* box = runtime_->world().find("Box");
    ASSERT_NE(box, nullptr);
    Vec3 d = Light::sun()->direction();
    Vec3 b = box->transform().position();
    // The light's direction flattened onto the floor, which is where the shadow points. This needs
    // a sun that is not straight overhead, or there would be nothing to normalise.
    Vec3 along = Vec3{d.x, 0, d.z}.normalized();
    Vec3 inShadow = b + along * 1.6f;
    // Swapping x and z with one sign changed turns the direction by 90 degrees: along (0, 0, 1)
    // the sideways step is (-1, 0, 0). Both points are equally far along the light, and only one
    // is behind the box.
    Vec3 inLight = b + along * 1.6f + Vec3{-along.z, 0, along.x} * 2.5f;  // beside the shadow
    inShadow.y = inLight.y = 0;
    Vec3 s1 = screen(inShadow, f), s2 = screen(inLight, f);
    EXPECT_GT(f.lum(s2.x, s2.y), f.lum(s1.x, s1.y) + 25);
}

TEST_F(GlRender, ShowcaseLabelsPutTextPixelsWhereTheyAre) {
    load("Showcase", 3);
    struct Label {
        const char* path;
        UiRect rect;
        Frame with;
    };
    std::vector<Label> labels = {{"Canvas/HudEnglish", {}, {}}, {"Canvas/HudChinese", {}, {}},
                                 {"Canvas/Menu/ButtonSettings/Label", {}, {}}};
    Frame shown = grab();
    // The picture with all labels is already taken, so each rectangle is noted and its label
    // hidden. A single further frame then serves to compare them all.
    for (Label& l : labels) {
        GameObject* o = runtime_->world().findByPath(l.path);
        ASSERT_NE(o, nullptr) << l.path;
        l.rect = o->getComponent<RectTransform>()->screenRect();
        ASSERT_GT(l.rect.w, 10) << l.path;
        o->setActive(false);
    }
    runtime_->runOneFrame();
    Frame hidden = grab();
    for (const Label& l : labels) {
        int changed = 0, total = 0;
        for (int y = int(l.rect.y); y < int(l.rect.bottom()) && y < shown.h; ++y)
            for (int x = int(l.rect.x); x < int(l.rect.right()) && x < shown.w; ++x, ++total) {
                const uint8_t* a = shown.at(x, y);
                const uint8_t* b = hidden.at(x, y);
                // The differences of the three channels are summed: 20 in each makes 60 and is
                // ignored, 21 in each counts as changed.
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) ++changed;
            }
        // Glyph ink covers a real share of the box, but not all of it.
        EXPECT_GT(changed, total / 30) << l.path;
        EXPECT_LT(changed, total / 2) << l.path;
    }
}

TEST_F(GlRender, WindowedAndFullScreenModesResizeTheDrawnFrame) {
    load("RenderTestBox", 1);
    // The resize is checked after several frames, not straight after the request, to give the
    // window and renderer time to take it up.
    auto settle = [&] {
        for (int i = 0; i < 5; ++i) runtime_->runOneFrame();
    };
    Screen::setResolution(800, 600, ScreenMode::Windowed);
    settle();
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(rs_->stats().width, 800);
    EXPECT_EQ(rs_->stats().height, 600);
    EXPECT_NEAR(Camera::main()->aspect, 800.0f / 600.0f, 1e-4);
    Frame small = grab();
    EXPECT_EQ(small.w, 800);

    Resolution desktop = Screen::currentResolution();
    Screen::setResolution(desktop.width, desktop.height, ScreenMode::FullScreenWindow);
    settle();
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(rs_->stats().width, desktop.width);
    EXPECT_EQ(rs_->stats().height, desktop.height);

    // The runtime is shared and other tests count on a 1280x720 frame, so the size is put back and
    // checked.
    Screen::setResolution(1280, 720, ScreenMode::Windowed);
    settle();
    EXPECT_EQ(rs_->stats().width, 1280);
    EXPECT_EQ(rs_->stats().height, 720);
}

// The same renderer on an OpenGL ES 3.0 context, as phones offer.
TEST(GlEs, ShowcaseDrawsOnAnEsContext) {
    // The variable must be set before the Runtime is built, and is cleared right after so that
    // runtimes built later do not pick it up. This test makes its own Runtime because the
    // fixture's shared one uses desktop OpenGL.
    setenv("TETRAPOD_GL", "es", 1);
    RuntimeOptions o;
    o.quietLog = true;
    auto rt = std::make_unique<Runtime>(o);
    unsetenv("TETRAPOD_GL");
    registerSamples(rt->world());
    auto* rs = rt->world().system<RenderSystem>();
    ASSERT_NE(rs, nullptr);
    if (!rs->hasDisplay()) GTEST_SKIP() << "no OpenGL ES context available";
    EXPECT_STREQ(rs->backendName(), "opengl-es");
    rt->world().loadSceneNow("Showcase");
    for (int i = 0; i < 3; ++i) rt->runOneFrame();
    EXPECT_GT(rs->stats().sceneBatches, 3);
    EXPECT_GT(rs->stats().shadowMapSize, 0);
    Frame f;
    ASSERT_TRUE(rs->readFrame(f.w, f.h, f.px));
    // The red box shows, shaded: its lit top differs from its sides.
    int red = 0;
    // Every fourth pixel each way is looked at, so more than 200 hits stand for roughly 3200 red
    // pixels on screen.
    for (int y = 0; y < f.h; y += 4)
        for (int x = 0; x < f.w; x += 4) {
            const uint8_t* p = f.at(x, y);
            if (p[0] > 150 && p[1] < 110 && p[2] < 90) ++red;
        }
    EXPECT_GT(red, 200);
}

TEST_F(GlRender, CustomMeshesDrawAndRedrawWhenEdited) {
    load("RenderTestBox", 1);
    // A square facing the camera (which looks along +x from x = -10).
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
    // Winding decides the facing: for 0, 2, 1 the edges are (0, 2, 2) and (0, 2, 0), and their
    // cross product is (-4, 0, 0), towards -x. The reverse order would turn the sheet away from
    // the camera.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    mesh->recalculateNormals();
    ASSERT_TRUE(mesh->valid());
    ASSERT_LT(mesh->normals[0].x, -0.99f);  // faces -x, towards the camera
    GameObject* o = runtime_->world().createObject("Sheet");
    o->transform().setPosition({-3, 3, 0});
    auto* r = o->addComponent<MeshRenderer>(std::shared_ptr<const Mesh>(mesh), Color(0, 1, 0));
    r->setMaterial(Material{"green", Color(0, 1, 0), true});
    EXPECT_EQ(r->primitive(), Primitive::Custom);
    runtime_->runOneFrame();
    Frame f = grab();
    // The corner sample is 0.8 from the centre in y and z, inside the sheet's reach of 1. After
    // scaling by 0.25 the sheet reaches only 0.25, so the corner is uncovered while the centre
    // stays green.
    Vec3 centre = screen({-3, 3, 0}, f), corner = screen({-3, 3.8f, 0.8f}, f);
    EXPECT_EQ(f.at(int(centre.x), int(centre.y))[1], 255);
    EXPECT_EQ(f.at(int(corner.x), int(corner.y))[1], 255);

    // Shrink it in place: the GPU copy follows the new version.
    for (Vec3& p : mesh->positions) p = p * 0.25f;
    // Even scaling leaves the normals' directions unchanged, but the writes to positions go
    // straight into the vector, and this is the only call on the mesh that follows them before the
    // redraw.
    mesh->recalculateNormals();
    runtime_->runOneFrame();
    Frame g = grab();
    EXPECT_EQ(g.at(int(centre.x), int(centre.y))[1], 255);
    EXPECT_NE(g.at(int(corner.x), int(corner.y))[1], 255);
}

// A texture made where a freed one lived (same address, same pixel buffer,
// same size and version, as an allocator may hand out) is uploaded anew, not
// drawn with the old one's pixels.
TEST_F(GlRender, NewInterfaceTextureAtAFreedOnesAddressIsUploaded) {
    load("RenderTestBox", 1);
    UiDrawList& list = uiDrawList();
    // Draws one quad with the texture and returns the pixel at its centre. White vertices leave
    // the texture's colour unchanged. Clearing the list afterwards matters, since the caller
    // destroys the texture while the list lives on.
    auto drawWith = [&](const UiTexture* tex) {
        list.clear();
        list.screenWidth = 1280;
        list.screenHeight = 720;
        list.vertices = {{10, 20, 0, 0, 0xffffffffu}, {110, 20, 1, 0, 0xffffffffu},
                         {110, 60, 1, 1, 0xffffffffu}, {10, 60, 0, 1, 0xffffffffu}};
        list.indices = {0, 1, 2, 0, 2, 3};
        list.commands = {{tex, 0, 6}};
        Frame f = grab();
        list.clear();
        const uint8_t* p = f.at(60, 40);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    // Building both textures in this one block guarantees them the same address, which two heap
    // allocations would not.
    alignas(UiTexture) unsigned char storage[sizeof(UiTexture)];
    auto* red = new (storage) UiTexture;
    red->width = red->height = 1;
    red->alphaOnly = false;
    red->pixels = {255, 0, 0, 255};
    red->version = 1;
    EXPECT_EQ(drawWith(red), 0xff0000u);
    // Moving the pixels out keeps their heap block alive when the texture is destroyed. The
    // assignment below fits into the existing capacity, so the green texture ends up with the same
    // pixel address too.
    std::vector<uint8_t> buffer = std::move(red->pixels);
    red->~UiTexture();
    auto* green = new (storage) UiTexture;
    green->width = green->height = 1;
    green->alphaOnly = false;
    buffer = {0, 255, 0, 255};  // the same block, new pixels
    green->pixels = std::move(buffer);
    green->version = 1;
    EXPECT_EQ(drawWith(green), 0x00ff00u);
    // An object made by placement new is not destroyed automatically, and delete would be wrong
    // for stack storage, so the destructor is called by hand.
    green->~UiTexture();
}
