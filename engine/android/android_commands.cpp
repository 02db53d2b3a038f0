// The console's side of the host boundary: which host answers, the scripted
// host's fields, and messages sent into the game as the host would send them.
#include "engine/android/android_module.h"
#include "engine/android/desktop_host.h"
#include "engine/android/scripted_host.h"
#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/world.h"

namespace tp {

// The handlers capture raw pointers to the world and the console, so both must outlive the
// registered commands. A handler returns a non-empty string only for a refusal or a usage error;
// ordinary output goes through reply().
void registerAndroidCommands(World& world, Console& console) {
    World* w = &world;
    Console* con = &console;
    console.registerCommand(
        "android-host", "android-host [desktop|script]",
        "replies with the host the game calls; 'script' installs a host whose fields android-field sets "
        "and which accepts every call, 'desktop' the one that answers nothing",
        [w, con](const Console::Args& a) -> std::string {
            if (a.size() > 1) return "android-host takes at most one argument";
            if (a.size() == 1) {
                // Installing a host destroys the previous one, so a second 'android-host script'
                // starts from a new object, and the fields set and calls kept in the first are
                // gone.
                if (a[0] == "script") setAndroidHost(*w, std::make_unique<ScriptedHost>());
                else if (a[0] == "desktop") setAndroidHost(*w, std::make_unique<DesktopHost>());
                else return "android-host expects desktop or script, got '" + printable(a[0]) + "'";
            }
            // Read after the switch, so 'android-host script' answers with the new host's kind.
            con->reply(std::string(androidHost(*w).kind()));
            return "";
        });
    console.registerCommand(
        "android-field", "android-field NAME [VALUE]",
        "sets a field of the scripted host (both the static text and the boolean reader see it; "
        "'true'/'false' read as booleans); without VALUE removes it",
        [w](const Console::Args& a) -> std::string {
            if (a.empty() || a.size() > 2) return "android-field expects NAME [VALUE]";
            // Looked up on each run rather than captured, because android-host may have replaced
            // the host since; null whenever another kind is installed.
            ScriptedHost* host = scriptedHost(*w);
            if (!host) return "the " + std::string(androidHost(*w).kind()) +
                              " host has no fields to set: run 'android-host script' first";
            // The argument count decides between setting and removing, so an empty VALUE still
            // sets the field to an empty text.
            host->setField(a[0], a.size() == 2 ? std::optional<std::string>(a[1]) : std::nullopt);
            return "";
        });
    console.registerCommand(
        "android-send", "android-send OBJECT METHOD [TEXT]",
        "sends a message into the game as the host does (object name, method name, one text); "
        "only the game's host entry points accept it",
        [w](const Console::Args& a) -> std::string {
            if (a.size() < 2 || a.size() > 3) return "android-send expects OBJECT METHOD [TEXT]";
            // Delivered at once instead of being posted, which is what lets the refusal reason
            // come back as the command's result. Without TEXT the entry point gets an empty
            // message.
            std::string refused = hostMessages(*w).deliver(*w, a[0], a[1], a.size() == 3 ? a[2] : "");
            return refused.empty() ? "" : "android-send " + printable(a[0]) + " " + printable(a[1]) + ": " + refused;
        });
    console.registerCommand(
        "android-calls", "android-calls [clear]",
        "replies with each call the scripted host received (METHOD or METHOD(TEXT)), oldest first; "
        "'clear' forgets them",
        [w, con](const Console::Args& a) -> std::string {
            ScriptedHost* host = scriptedHost(*w);
            if (!host) return "the " + std::string(androidHost(*w).kind()) + " host keeps no calls";
            if (a.size() == 1 && a[0] == "clear") {
                host->clearCalls();
                return "";
            }
            if (!a.empty()) return "android-calls takes no argument but 'clear'";
            // A call made with an empty text shows as METHOD(), one made without an argument as
            // plain METHOD.
            for (auto& c : host->calls()) con->reply(c.argument ? c.method + "(" + *c.argument + ")" : c.method);
            return "";
        });
}

}  // namespace tp
