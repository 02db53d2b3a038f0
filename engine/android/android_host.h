#pragma once
// The application that hosts the game on a phone (the Android activity), as
// the game sees it: named methods it can be asked to run, two kinds of field
// the game reads, and nothing else. Kept this narrow so a JNI implementation
// (CallVoidMethod on the current activity, GetStaticObjectField on its class,
// GetBooleanField on the object) covers the whole of it. Calls back from the
// host into the game do not go through this class: they arrive as messages
// (host_messages.h).

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class AndroidHost {
public:
    virtual ~AndroidHost() = default;

    // A short name for the event stream ("desktop", "script", "jni").
    virtual std::string_view kind() const = 0;
    // True when a host application is there: a phone, or a stand-in for one.
    // The game takes a desktop without one for a development run.
    virtual bool present() const { return true; }

    // Asks the host to run its public method `method` with no argument, or
    // with the one string `argument`. No call returns a value; false means
    // the call did not happen (no host, no such method, the host threw).
    virtual bool call(std::string_view method, const std::optional<std::string>& argument) = 0;

    // The static string field `name` of the host's activity class; empty when
    // there is none or it cannot be read.
    virtual std::optional<std::string> staticString(std::string_view name) = 0;
    // The boolean field `name` of the host's activity object.
    virtual std::optional<bool> boolField(std::string_view name) = 0;
};

}  // namespace tp
