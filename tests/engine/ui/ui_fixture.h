/*
 * Gives a UI test its own world, console and widget system with no window, and lets it step time
 * by hand in frames of 1/60 s. Input goes in through the static ControlEvents channel, and what
 * the engine reports comes back as JSON lines from the static EventStream, parsed into one shared
 * list. As that stream is not owned by the fixture, the sink added during set-up has to be taken
 * out again at tear-down. The builders hand out raw pointers to objects created in the world.
 */
#pragma once
// A headless world with the widget system and the automation console, plus
// builders for small widget trees.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/application.h"
#include "engine/core/control_events.h"
#include "engine/core/event_stream.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace uitest {

struct UiFixture : ::testing::Test {
    tp::World world;
    tp::Console console{world};
    tp::UiSystem* ui = nullptr;
    std::vector<nlohmann::json> events;
    int sink = 0;

    void SetUp() override {
        tp::Screen::setResolution(1280, 720, tp::ScreenMode::Windowed);
        ui = &tp::UiSystem::install(world, &console);
        // The lambda holds `this`, so it must not stay registered once the fixture is gone.
        sink = tp::EventStream::addSink([this](const std::string& l) { events.push_back(nlohmann::json::parse(l)); });
    }
    void TearDown() override { tp::EventStream::removeSink(sink); }

    tp::EventSystem& es() { return ui->eventSystem(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world.runFrame(1.0f / 60);
    }
    static void press(const std::string& path) {
        // Down and up go out back to back with no frame between; a slider has already moved when
        // this returns.
        tp::ControlEvents::publish({path, true, 1});
        tp::ControlEvents::publish({path, false, 0});
    }
    std::vector<nlohmann::json> eventsOf(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e["event"] == type) out.push_back(e);
        return out;
    }

    // A 1920 x 1080 reference canvas named `name`.
    tp::GameObject* canvas(const std::string& name = "Canvas") {
        tp::GameObject* c = world.createObject(name);
        c->addComponent<tp::Canvas>();
        return c;
    }
    // An object with a rectangle anchored at the parent's top-left.
    tp::GameObject* box(tp::GameObject* parent, const std::string& name, tp::UiRect r) {
        tp::GameObject* o = world.createObject(name, parent);
        tp::rectOf(*o).place({0, 0}, {r.x, r.y}, {r.w, r.h});
        return o;
    }
    tp::Button* button(tp::GameObject* parent, const std::string& name, tp::UiRect r, int* clicks = nullptr) {
        tp::GameObject* o = box(parent, name, r);
        o->addComponent<tp::Image>();
        auto* b = o->addComponent<tp::Button>();
        // The pointer is copied into the listener, so the counter must outlive the button's last
        // click.
        if (clicks) b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
};

}  // namespace uitest
