// Under Xvfb (or any display): the chair chooser drawn through OpenGL over the
// course, on a landscape desktop window and on a phone-shaped portrait one.
// The display stand and its chair stand in the middle of the view, clear of
// the name plate and the buttons, and every widget of the overlay lies on
// screen.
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
#include "game/menu/Translation.h"
#include "support/temp_dir.h"

namespace {

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    int differing(const Frame& o, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                const uint8_t* q = &o.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++n;
            }
        return n;
    }
};

TEST(ChooserScreen, StandAndOverlayFitLandscapeAndPortrait) {
    struct Shape {
        int w, h;
    };
    for (Shape s : {Shape{1280, 720}, Shape{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        tp::RuntimeOptions o;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir("chooser-screen-" + std::to_string(s.w));
        tp::Runtime rt(o);
        auto* rs = rt.world().system<tp::RenderSystem>();
        if (!rs || !rs->hasDisplay()) GTEST_SKIP() << "no OpenGL display available";
        tetrapod::registerGame(rt);
        tp::Console& con = rt.console();
        tp::Screen::setResolution(s.w, s.h, tp::ScreenMode::Windowed);
        ASSERT_TRUE(con.execute("load Levels"));
        ASSERT_TRUE(con.execute("frames 5"));
        ASSERT_TRUE(con.execute("tap <Keyboard>/escape"));
        ASSERT_TRUE(con.execute("frames 2"));
        Frame menu;
        std::string err;
        ASSERT_TRUE(rs->readFrame(menu.w, menu.h, menu.rgba, &err)) << err;
        ASSERT_EQ(menu.w, s.w);
        ASSERT_EQ(menu.h, s.h);
        ASSERT_TRUE(con.execute("click UIparent/Menu/ChangeChair"));
        ASSERT_TRUE(con.execute("frames 3"));
        // TETRAPOD_CHOOSER_SHOTS=DIR keeps a picture of every chair on the stand,
        // and one in Simplified Chinese.
        if (const char* dir = std::getenv("TETRAPOD_CHOOSER_SHOTS")) {
            for (int chair = 0; chair < 7; ++chair) {
                con.execute("screenshot " + std::string(dir) + "/chooser-" + std::to_string(s.w) + "-" +
                            std::to_string(chair) + ".png");
                con.execute("tap <Keyboard>/rightArrow");
                con.execute("frames 2");
            }
            tetrapod::Translation::ChangeLanguage();
            con.execute("frames 2");
            con.execute("screenshot " + std::string(dir) + "/chooser-" + std::to_string(s.w) + "-zh.png");
            tetrapod::Translation::ChangeLanguage();
            con.execute("frames 2");
        }
        Frame chooser;
        ASSERT_TRUE(rs->readFrame(chooser.w, chooser.h, chooser.rgba, &err)) << err;

        // The stand fills the middle of the view: a band across the centre,
        // a fifth of the screen high, has changed almost everywhere.
        const int bandTop = s.h * 2 / 5, bandBottom = s.h * 3 / 5;
        const int band = (bandBottom - bandTop) * (s.w / 2);
        EXPECT_GT(chooser.differing(menu, s.w / 4, bandTop, s.w * 3 / 4, bandBottom), band / 2);

        // Every widget of the overlay lies within the screen and the name
        // plate sits below the stand's middle.
        tp::GameObject* overlay = rt.world().findByPath("UIparent/ChangeChairMenu");
        ASSERT_NE(overlay, nullptr);
        for (tp::RectTransform* r : overlay->getComponentsInChildren<tp::RectTransform>()) {
            const tp::UiRect& rect = r->screenRect();
            EXPECT_GE(rect.x, 0) << r->gameObject().name();
            EXPECT_GE(rect.y, 0) << r->gameObject().name();
            EXPECT_LE(rect.x + rect.w, float(s.w) + 0.5f) << r->gameObject().name();
            EXPECT_LE(rect.y + rect.h, float(s.h) + 0.5f) << r->gameObject().name();
        }
        const tp::UiRect& plate = overlay->find("NamePlate")->getComponent<tp::RectTransform>()->screenRect();
        EXPECT_GT(plate.y, float(bandBottom) - 1);
    }
}

}  // namespace
