// Anchored rectangles under a canvas that scales its reference resolution to the window.
#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

namespace {
// The expected sizes are products of float scale factors, so each side is compared within a
// hundredth of a pixel and not exactly.
void expectRect(const UiRect& got, UiRect want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.w, want.w, 0.01f);
    EXPECT_NEAR(got.h, want.h, 0.01f);
}
}  // namespace

TEST_F(UiFixture, AnchoredRectanglesFollowTheWindowSize) {
    GameObject* c = canvas();
    GameObject* panel = world.createObject("Panel", c);
    rectOf(*panel).stretch(100, 100, 100, 100);
    GameObject* corner = world.createObject("Corner", panel);
    RectTransform& rt = rectOf(*corner);
    rt.place({1, 1}, {-10, -10}, {200, 100});  // bottom-right corner, inset 10
    GameObject* popped = world.createObject("Popped", c);
    rectOf(*popped).place({0.5f, 0.5f}, {0, 0}, {400, 200});
    popped->transform().setLocalScale({0.5f, 0.5f, 1});  // scales about its pivot (the centre)

    struct Case {
        int w, h;
        UiRect panel, corner, popped;
    };
    const float k = 2.0f / 3.0f;  // 1280 x 720 against 1920 x 1080
    // At 800 x 600 the two ratios are about 0.417 and 0.556, and the square root of their product
    // gives a scale near 0.481. The canvas then measures about 1663 x 1247 units, not 1920 x 1080,
    // so the expected values below are worked out from the window edges.
    const float s = std::sqrt((800.0f / 1920) * (600.0f / 1080));  // width and height blended halfway
    // In the first row one unit is one pixel. Panel ends at 1820, 980, so Corner starts at 1820 -
    // 10 - 200 = 1610 and 980 - 10 - 100 = 870. Popped is 400 x 200 at half scale, so 200 x 100
    // around the centre 960, 540, which puts it at 860, 490.
    const Case cases[] = {
        {1920, 1080, {100, 100, 1720, 880}, {1610, 870, 200, 100}, {860, 490, 200, 100}},
        {1280, 720, {100 * k, 100 * k, 1720 * k, 880 * k}, {1610 * k, 870 * k, 200 * k, 100 * k},
         {860 * k, 490 * k, 200 * k, 100 * k}},
        {800, 600, {100 * s, 100 * s, 800 - 200 * s, 600 - 200 * s},
         {800 - 310 * s, 600 - 210 * s, 200 * s, 100 * s}, {400 - 100 * s, 300 - 50 * s, 200 * s, 100 * s}},
    };
    // The same objects go through all the sizes, so a rectangle kept from the previous resolution
    // would fail here.
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::to_string(cs.w) + "x" + std::to_string(cs.h));
        Screen::setResolution(cs.w, cs.h, ScreenMode::Windowed);
        frame();
        expectRect(panel->getComponent<RectTransform>()->screenRect(), cs.panel);
        expectRect(rt.screenRect(), cs.corner);
        expectRect(popped->getComponent<RectTransform>()->screenRect(), cs.popped);
        EXPECT_EQ(uiDrawList().screenWidth, cs.w);
    }
}

TEST_F(UiFixture, DrawListHoldsVisibleGraphicsInTreeOrder) {
    GameObject* c = canvas();
    GameObject* back = box(c, "Back", {0, 0, 1920, 1080});
    back->addComponent<Image>()->color = {0, 0, 1, 1};
    GameObject* bar = box(c, "Bar", {0, 0, 960, 100});
    auto* fill = bar->addComponent<Image>();
    fill->type = ImageType::Filled;
    fill->setFillAmount(0.25f);
    GameObject* hidden = box(c, "Hidden", {0, 0, 10, 10});
    hidden->addComponent<Image>();
    hidden->hide();
    Screen::setResolution(1920, 1080, ScreenMode::Windowed);
    frame();

    const UiDrawList& l = uiDrawList();
    ASSERT_EQ(l.vertices.size(), 8u);  // two quads; the hidden one is skipped
    // Back comes first in the tree, so its quad is first. Opaque blue packs to zero red and green
    // in the upper half and full blue and alpha in the lower half.
    EXPECT_EQ(l.vertices[0].rgba, 0x0000FFFFu);
    // Vertex 5 is the top-right corner of Bar's quad, which holds vertices 4 to 7. The fill crops
    // the texture coordinate together with the width, so an image is cut off and not squeezed.
    EXPECT_FLOAT_EQ(l.vertices[5].x, 240);  // a quarter of 960
    EXPECT_FLOAT_EQ(l.vertices[5].u, 0.25f);
    ASSERT_EQ(l.commands.size(), 1u);  // both solid: one command
    EXPECT_EQ(l.commands[0].indexCount, 12u);
}

TEST_F(UiFixture, FilledImagesAndMasksShapeTheDrawList) {
    // At the reference size one canvas unit is one pixel, so the points below can be written in
    // canvas units.
    Screen::setResolution(1920, 1080, ScreenMode::Windowed);
    GameObject* c = canvas();
    GameObject* o = box(c, "Bar", {0, 0, 100, 100});
    auto* img = o->addComponent<Image>();
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        std::vector<std::pair<float, float>> points;  // vertex positions
    };
    // Origin 1 of a horizontal fill keeps the right end: 0.3 of 100 leaves x from 70 to 100.
    // Origin 0 of a vertical fill keeps the bottom: y grows downwards, so 0.4 leaves y from 60 to
    // 100. A fill of zero gives no vertices at all.
    const Case cases[] = {
        {FillMethod::Horizontal, 1, 0.3f, {{70, 0}, {100, 0}, {100, 100}, {70, 100}}},
        {FillMethod::Vertical, 0, 0.4f, {{0, 60}, {100, 60}, {100, 100}, {0, 100}}},
        // A quarter clockwise from the top: centre, top middle, top-right corner, right middle.
        {FillMethod::Radial360, 0, 0.25f, {{50, 50}, {50, 0}, {100, 0}, {100, 50}}},
        {FillMethod::Horizontal, 0, 0, {}},
    };
    for (const Case& cs : cases) {
        img->fillMethod = cs.method;
        img->fillOrigin = cs.origin;
        img->setFillAmount(cs.amount);
        frame();
        const auto& v = uiDrawList().vertices;
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(v.size(), cs.points.size()) << int(cs.method);
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, cs.points[i].first, 0.01f) << int(cs.method) << " vertex " << i;
            EXPECT_NEAR(v[i].y, cs.points[i].second, 0.01f) << int(cs.method) << " vertex " << i;
        }
    }

    // A mask clips what lies below it, and pointers outside it miss.
    img->type = ImageType::Simple;
    o->addComponent<RectMask>();
    GameObject* inner = box(o, "Inner", {50, 50, 200, 200});
    inner->addComponent<Image>();
    inner->addComponent<Button>();
    frame();
    const auto& cmds = uiDrawList().commands;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].clipW, 100);
    // Inner covers 50 to 250 but the mask ends at 100. The point 75, 75 lies in both, while 200,
    // 200 is inside Inner and outside the mask.
    EXPECT_EQ(es().raycast({75, 75}), inner->getComponent<Button>());
    EXPECT_EQ(es().raycast({200, 200}), nullptr);
}
