/*
 * Keeps one host and one message queue per world and routes the game's calls to that host. The
 * free functions reach both through contextOf, which fills in a desktop host when none is set.
 * AndroidBridge finds the world through World::current() and turns a missing world or a throwing
 * host into an empty answer. In the other direction, the system added by installAndroid delivers
 * posted messages as a frame starts.
 */
#include "engine/android/android_module.h"

#include "engine/android/desktop_host.h"
#include "engine/android/scripted_host.h"
#include "engine/core/world.h"

namespace tp {

namespace {

// Keeps the rule that the host is never null, which androidHost relies on when it dereferences the
// pointer.
AndroidContext& contextOf(World& world) {
    auto& ctx = world.context<AndroidContext>();
    if (!ctx.host) ctx.host = std::make_unique<DesktopHost>();
    return ctx;
}

class AndroidSystem : public System {
public:
    void frameStart(World& world) override { hostMessages(world).deliverPosted(world); }
};

}  // namespace

AndroidHost& androidHost(World& world) { return *contextOf(world).host; }

void setAndroidHost(World& world, std::unique_ptr<AndroidHost> host) {
    // A null host means going back to the desktop host. The old host is destroyed here, so
    // references taken from androidHost earlier dangle.
    contextOf(world).host = host ? std::move(host) : std::make_unique<DesktopHost>();
}

ScriptedHost* scriptedHost(World& world) { return dynamic_cast<ScriptedHost*>(contextOf(world).host.get()); }

HostMessages& hostMessages(World& world) { return contextOf(world).messages; }

void AndroidBridge::call(std::string_view method, const std::optional<std::string>& argument) {
    World* w = World::current();
    if (!w) return;
    try {
        androidHost(*w).call(method, argument);
    } catch (...) {
        // A host exception is the host's business; the game goes on.
    }
}

std::optional<std::string> AndroidBridge::staticString(std::string_view field) {
    World* w = World::current();
    if (!w) return std::nullopt;
    try {
        return androidHost(*w).staticString(field);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<bool> AndroidBridge::boolField(std::string_view field) {
    World* w = World::current();
    if (!w) return std::nullopt;
    try {
        return androidHost(*w).boolField(field);
    } catch (...) {
        return std::nullopt;
    }
}

bool AndroidBridge::hostPresent() {
    World* w = World::current();
    return w && androidHost(*w).present();
}

void registerAndroidCommands(World& world, Console& console);

void installAndroid(World& world, Console& console) {
    contextOf(world);
    world.addSystem(std::make_unique<AndroidSystem>());
    registerAndroidCommands(world, console);
}

}  // namespace tp
