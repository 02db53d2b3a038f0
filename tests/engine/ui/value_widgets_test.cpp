// Sliders and scroll bars: clamping, whole numbers, keys, pointer drags and the
// handle following the value.
#include <SDL2/SDL.h>

#include "ui_fixture.h"

using namespace tp;
using uitest::UiFixture;

TEST_F(UiFixture, SliderClampsRoundsAndFollowsKeysAndPointer) {
    // Replaces the 1280 x 720 from the set-up, so that one canvas unit is one pixel and the
    // pointer positions below can be read straight off the box.
    Screen::setResolution(1920, 1080, ScreenMode::Windowed);
    GameObject* c = canvas();
    GameObject* o = box(c, "Volume", {100, 100, 1000, 40});
    o->addComponent<Image>();
    auto* s = o->addComponent<Slider>();
    GameObject* fill = world.createObject("Fill", o);
    rectOf(*fill).stretch();
    fill->addComponent<Image>();
    s->fillRect = fill->getComponent<RectTransform>();
    s->minValue = 0;
    s->maxValue = 100;
    s->wholeNumbers = true;
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });

    struct Case {
        float set, expect;
    };
    // In turn: 25.4 rounds to 25, 250 stops at the maximum, -3 stops at the minimum, and NaN must
    // still leave the value at 0.
    for (Case cs : {Case{25.4f, 25}, Case{250, 100}, Case{-3, 0}, Case{NAN, 0}}) {
        s->setValue(cs.set);
        EXPECT_EQ(s->value(), cs.expect) << cs.set;
    }
    // Four calls give three reports, as the NaN call finds the value at 0 and leaves it there.
    EXPECT_EQ(seen, (std::vector<float>{25, 100, 0}));  // no call when nothing changed

    frame();
    es().setSelectedGameObject(o);
    // From 0, two presses reach 2, so a key press moves a whole-number slider by one.
    press("<Keyboard>/rightArrow");
    press("<Keyboard>/rightArrow");
    EXPECT_EQ(s->value(), 2);
    EXPECT_EQ(es().currentSelectedGameObject(), o);  // left/right belong to the slider

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // The box spans x = 100 to 1100, so (850 - 100) / 1000 = 0.75, which is 75 on the 0 to 100
    // range.
    e.button.x = 850;  // three quarters along
    e.button.y = 120;
    ui->handleSdlEvent(e);
    EXPECT_EQ(s->value(), 75);
    e.type = SDL_MOUSEMOTION;
    // The button is still down, so the drag goes on far outside the box, and the value stops at
    // 100.
    e.motion.x = 2000;
    e.motion.y = 120;
    ui->handleSdlEvent(e);
    EXPECT_EQ(s->value(), 100);
    frame();
    // The fill is laid out by the frame, not by the value change: at 100 of 100 it spans the full
    // 1000.
    EXPECT_FLOAT_EQ(fill->getComponent<RectTransform>()->screenRect().w, 1000);
}

TEST_F(UiFixture, VerticalScrollbarValueOneIsTheTop) {
    Screen::setResolution(1920, 1080, ScreenMode::Windowed);
    GameObject* c = canvas();
    GameObject* o = box(c, "Scrollbar", {0, 0, 20, 1000});
    auto* bar = o->addComponent<Scrollbar>();
    GameObject* handle = world.createObject("Handle", o);
    rectOf(*handle).sizeDelta = {0, 0};
    bar->handleRect = handle->getComponent<RectTransform>();
    bar->setSize(0.25f);
    struct Case {
        float value, top;
    };
    // With size 0.25 the handle is 250 high and has 750 left to travel. Its top is (1 - value) x
    // 750, so 0.5 gives 375, and 7 counts as 1 and gives 0.
    for (Case cs : {Case{1, 0}, Case{0, 750}, Case{0.5f, 375}, Case{7, 0}}) {
        bar->setValue(cs.value);
        frame();
        EXPECT_FLOAT_EQ(handle->getComponent<RectTransform>()->screenRect().y, cs.top) << cs.value;
        EXPECT_FLOAT_EQ(handle->getComponent<RectTransform>()->screenRect().h, 250);
    }
    // At size 1 the handle fills the bar and has no room to travel.
    bar->setSize(1);
    bar->setValue(1);
    frame();
    EXPECT_FLOAT_EQ(handle->getComponent<RectTransform>()->screenRect().h, 1000);
}
