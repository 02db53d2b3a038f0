// Under Xvfb (or any display): the course's on-screen controls laid out on a
// landscape desktop window and on a phone-shaped portrait one. Every button
// lies on screen and no two shown buttons overlap (a finger meant for one
// would press the other).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui.h"
#include "game/game_setup.h"
#include "support/temp_dir.h"

namespace {

// The comparisons are strict, so buttons that share just an edge do not overlap: with one ending
// at x 100 and the next starting at 100, 100 < 100 is false.
bool overlap(const tp::UiRect& a, const tp::UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

TEST(TouchControlsScreen, ButtonsFitAndKeepApartLandscapeAndPortrait) {
    struct Shape {
        int w, h;
    };
    // Each shape gets a runtime and data folder of its own, so no layout or stored setting carries
    // over from the first to the second.
    for (Shape s : {Shape{1280, 720}, Shape{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        tp::RuntimeOptions o;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir("touch-screen-" + std::to_string(s.w));
        // Asks for the on-screen controls, which the test needs on a desktop too. Headless stays
        // unset, as the test wants a real window.
        o.extra = {"--touch-controls"};
        tp::Runtime rt(o);
        auto* rs = rt.world().system<tp::RenderSystem>();
        // Checked before the game is registered. GTEST_SKIP returns from the whole test, so the
        // second shape is not tried either.
        if (!rs || !rs->hasDisplay()) GTEST_SKIP() << "no OpenGL display available";
        tetrapod::registerGame(rt);
        tp::Console& con = rt.console();
        tp::Screen::setResolution(s.w, s.h, tp::ScreenMode::Windowed);
        ASSERT_TRUE(con.execute("load Levels"));
        ASSERT_TRUE(con.execute("frames 5"));
        // The next-level button shows as well, where the save button would.
        tp::GameObject* next = rt.world().findByPath("UIparent/GameUI/NextLevel");
        ASSERT_NE(next, nullptr);
        next->show();
        // Gives the layout time to take in the button just shown before rectangles are read.
        ASSERT_TRUE(con.execute("frames 2"));
        // TETRAPOD_TOUCH_SHOTS=DIR keeps pictures of both pads and of the menu
        // open over them.
        if (const char* dir = std::getenv("TETRAPOD_TOUCH_SHOTS")) {
            // The switch and the menu button are each clicked twice, so the pad and menu are back
            // as they were and the checks below see the same buttons with or without pictures.
            const std::string stem = std::string(dir) + "/touch-" + std::to_string(s.w);
            con.execute("screenshot " + stem + "-forward.png");
            con.execute("click UIparent/GameUI/Switch");
            con.execute("frames 2");
            con.execute("screenshot " + stem + "-backward.png");
            con.execute("click UIparent/GameUI/Switch");
            con.execute("click UIparent/GameUI/MenuButton");
            con.execute("frames 2");
            con.execute("screenshot " + stem + "-menu.png");
            con.execute("click UIparent/GameUI/MenuButton");
            con.execute("frames 2");
        }

        tp::GameObject* layer = rt.world().findByPath("UIparent/GameUI");
        ASSERT_NE(layer, nullptr);
        std::vector<tp::Button*> shown;
        for (tp::Button* b : layer->getComponentsInChildren<tp::Button>())
            if (b->gameObject().activeInHierarchy()) shown.push_back(b);
        // 4 + 2 + 1 + 1 + 1 = 9. Without this count the loops below would pass on an empty list,
        // for instance with the touch controls off.
        ASSERT_EQ(shown.size(), 9u) << "four pad buttons, two abilities, the switch, next level and the menu";
        for (size_t i = 0; i < shown.size(); ++i) {
            const tp::UiRect& a = shown[i]->gameObject().getComponent<tp::RectTransform>()->screenRect();
            const std::string& name = shown[i]->gameObject().name();
            EXPECT_GE(a.x, 0) << name;
            EXPECT_GE(a.y, 0) << name;
            // Half a pixel is allowed because scaling the canvas to the window can leave fractions
            // at the far edges.
            EXPECT_LE(a.right(), float(s.w) + 0.5f) << name;
            EXPECT_LE(a.bottom(), float(s.h) + 0.5f) << name;
            // Starting at i + 1 compares each pair once, 36 pairs for nine buttons, and keeps a
            // button from being compared with itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const tp::UiRect& b = shown[j]->gameObject().getComponent<tp::RectTransform>()->screenRect();
                EXPECT_FALSE(overlap(a, b)) << name << " and " << shown[j]->gameObject().name();
            }
        }
    }
}

}  // namespace
