#pragma once
// The host boundary of a world: the host the game calls (the desktop host
// unless another is installed: a JNI host on a phone, the scripted host from
// the console), the entry points the host may call back, and the console's
// android-* commands. See docs/android_host.md.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/android/android_host.h"
#include "engine/android/host_messages.h"

namespace tp {

class World;
class Console;
class ScriptedHost;

struct AndroidContext {
    std::unique_ptr<AndroidHost> host;
    HostMessages messages;
};

// The world's host (made as the desktop host on first use).
AndroidHost& androidHost(World& world);
void setAndroidHost(World& world, std::unique_ptr<AndroidHost> host);
// The scripted host when it is the one installed, else null.
ScriptedHost* scriptedHost(World& world);
HostMessages& hostMessages(World& world);

// The game's side of a call: asks the current world's host, and swallows any
// failure (there is nothing a caller could do about a missing host).
struct AndroidBridge {
    static void call(std::string_view method, const std::optional<std::string>& argument = std::nullopt);
    static std::optional<std::string> staticString(std::string_view field);
    static std::optional<bool> boolField(std::string_view field);
    // A host application is there (AndroidHost::present).
    static bool hostPresent();
};

// Posted host messages run at the start of every frame; adds the commands.
void installAndroid(World& world, Console& console);

}  // namespace tp
