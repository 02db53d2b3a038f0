#pragma once
// A headless run for the publishing module: the real runtime with its
// console and host boundary, the game registered, and three scenes: "First"
// makes the ad facade and the privacy panel (as the game's first scene does), "Second" is any later
// scene, and "Chest" (a later scene too) holds the chest panel's manager and
// a small panel of three locked buttons "A", "B" and "C", each under its
// unlock overlay "Lock" (keyed by the button's name). Events and every log
// line (also once the facade has switched the log off) are recorded.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/publishing/AdFacadeTemplate.h"
#include "game/content/publishing/ChestPanelTemplate.h"
#include "game/content/publishing/ExtraInfoTemplate.h"
#include "game/publishing/ADButton.h"
#include "game/publishing/AdModuleManager.h"
#include "game/publishing/ChestPanel.h"
#include "game/game_setup.h"
#include "game/publishing/AdEmpty.h"
#include "support/temp_dir.h"

namespace tetrapod::testing {

using ZRWV::AdModule::AdModuleManager;
using ZRWV::AdModule::ChestPanel;

class PublishingRun {
public:
    // `keepData`: the data folder of an earlier run of the same name is kept,
    // as a restart of the game keeps it.
    explicit PublishingRun(const std::string& name, std::function<void(AdEmpty&)> configure = {},
                           bool keepData = false)
        : rt(options(name, keepData)) {
        registerGame(rt);
        rt.world().registerScene("First", [this](tp::World& w) {
            AdFacadeTemplate::create(w, configure_);
            ExtraInfoTemplate::create(w);
        });
        rt.world().registerScene("Second", [](tp::World&) {});
        rt.world().registerScene("Chest", [this](tp::World& w) { buildChestScene(w); });
        configure_ = std::move(configure);
        sink = tp::EventStream::addSink([this](const std::string& line) { events.push_back(nlohmann::json::parse(line)); });
        logs = tp::Log::addListener([this](tp::LogLevel, std::string_view t) { logLines.emplace_back(t); }, true);
    }
    ~PublishingRun() {
        tp::EventStream::removeSink(sink);
        tp::Log::removeListener(logs);
    }
    static tp::RuntimeOptions options(const std::string& name, bool keepData) {
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        o.dataDir = keepData ? tp::testing::processTempDir() + "/publishing-" + name
                             : tp::testing::freshTempDir("publishing-" + name);
        // A stream file, so the runtime wires the log into the stream as a real run does.
        o.events = o.dataDir + "/events.jsonl";
        return o;
    }

    // Set before loading "Chest": the manager's scene values.
    std::function<void(AdModuleManager&)> chestConfig;
    // The unlock overlays' key source in "Chest".
    AdKeyType lockKeys = AdKeyType::ParentName;

    // "First", then "Chest" with its manager set up by `config`.
    void loadChest(std::function<void(AdModuleManager&)> config = {}) {
        chestConfig = std::move(config);
        run("load First");
        frames(1);
        run("load Chest");
        frames(1);
    }
    AdModuleManager& manager() { return *AdModuleManager::existing(); }
    // The landscape layout, or the portrait one.
    static std::string chestPath(bool portrait = false) {
        return portrait ? "AdModuleManager/CanvasV/ChestPanel_V" : "AdModuleManager/CanvasH/ChestPanel_H";
    }
    ChestPanel& panel(bool portrait = false) {
        return *world().findByPath(chestPath(portrait))->getComponent<ChestPanel>();
    }
    bool shown(const std::string& path) {
        tp::GameObject* o = world().findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Taps the chest `n` times, one fixed step apart (well within the 0.3 s
    // before the target sinks).
    void tapChest(int n, bool portrait = false) {
        for (int i = 0; i < n; ++i) {
            run("click " + chestPath(portrait) + "/Box/OpenChestButton");
            run("steps 1");
        }
    }
    tp::GameObject* lock(const char* button) { return world().findByPath(std::string("Locks/") + button + "/Lock"); }

    tp::Console& con() { return rt.console(); }
    tp::World& world() { return rt.world(); }
    bool run(const std::string& line) { return con().execute(line); }
    void frames(int n) { con().execute("frames " + std::to_string(n)); }
    float timeScale() { return world().time().timeScale; }

    // The host methods called since the last clear, with their argument: "ADShowReward(Reward)".
    std::vector<std::string> hostCalls() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "android_call")
                out.push_back(e["argument"].is_null() ? e["method"].get<std::string>()
                                                      : e["method"].get<std::string>() + "(" +
                                                            e["argument"].get<std::string>() + ")");
        return out;
    }
    bool logged(const std::string& text) const {
        for (auto& l : logLines)
            if (l == text) return true;
        return false;
    }
    void clear() {
        events.clear();
        logLines.clear();
    }

    tp::Runtime rt;
    std::vector<nlohmann::json> events;
    std::vector<std::string> logLines;

private:
    void buildChestScene(tp::World& w) {
        ChestPanelTemplate::create(w, nullptr, [this](AdModuleManager& m) {
            if (chestConfig) chestConfig(m);
        });
        tp::GameObject* canvas = w.createObject("Locks");
        canvas->addComponent<tp::Canvas>();
        tp::rectOf(*canvas);
        float x = -300;
        for (const char* name : {"A", "B", "C"}) {
            tp::GameObject* button = w.createObject(name, canvas);
            button->addComponent<tp::Image>();
            button->addComponent<tp::Button>();
            tp::rectOf(*button).place({0.5f, 0.5f}, {x += 150, 0}, {120, 80});
            tp::GameObject* overlay = w.createObject("Lock", button);
            overlay->addComponent<tp::Image>();
            overlay->addComponent<tp::Button>();
            tp::rectOf(*overlay).stretch();
            overlay->addComponent<ADButton>()->adKeyType = lockKeys;
            if (lockKeys == AdKeyType::Input) overlay->getComponent<ADButton>()->key = std::string("lock-") + name;
        }
    }

    std::function<void(AdEmpty&)> configure_;
    int sink = 0, logs = 0;
};

}  // namespace tetrapod::testing
