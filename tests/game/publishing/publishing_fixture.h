#pragma once
// A headless run for the publishing module: the real runtime with its
// console and host boundary, the game registered, and two plain scenes: "First" makes
// the ad facade (as the game's first scene does), "Second" is any later scene.
// Events and every log line (also once the facade has switched the log off)
// are recorded.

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
#include "game/content/publishing/AdFacadeTemplate.h"
#include "game/game_setup.h"
#include "game/publishing/AdEmpty.h"
#include "support/temp_dir.h"

namespace tetrapod::testing {

class PublishingRun {
public:
    explicit PublishingRun(const std::string& name, std::function<void(AdEmpty&)> configure = {})
        : rt(options(name)) {
        registerGame(rt);
        rt.world().registerScene("First", [this](tp::World& w) {
            AdFacadeTemplate::create(w, configure_);
        });
        rt.world().registerScene("Second", [](tp::World&) {});
        configure_ = std::move(configure);
        sink = tp::EventStream::addSink([this](const std::string& line) { events.push_back(nlohmann::json::parse(line)); });
        logs = tp::Log::addListener([this](tp::LogLevel, std::string_view t) { logLines.emplace_back(t); }, true);
    }
    ~PublishingRun() {
        tp::EventStream::removeSink(sink);
        tp::Log::removeListener(logs);
    }
    static tp::RuntimeOptions options(const std::string& name) {
        tp::RuntimeOptions o;
        o.headless = true;
        o.quietLog = true;
        o.dataDir = tp::testing::freshTempDir("publishing-" + name);
        // A stream file, so the runtime wires the log into the stream as a real run does.
        o.events = o.dataDir + "/events.jsonl";
        return o;
    }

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
    std::function<void(AdEmpty&)> configure_;
    int sink = 0, logs = 0;
};

}  // namespace tetrapod::testing
