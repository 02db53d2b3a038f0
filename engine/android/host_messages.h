#pragma once
// Calls from the host into the game: an object name, a method name and at
// most one string, as a phone's activity sends them. They are outside input,
// so only the entry points the game names (a component type and one of its
// reflected methods taking no argument or one string) can be reached; any
// other object, method or argument is refused with a log line and an
// "android_callback" event naming the reason, and nothing runs.
//
// A JNI host calls post() from its own thread; the messages run on the main
// thread at the start of the next frame. Code already on the main thread (the
// console) calls deliver().

#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tp {

class World;

class HostMessages {
public:
    static constexpr size_t kMaxNameBytes = 128;
    static constexpr size_t kMaxMessageBytes = 4096;
    // Messages waiting for the next frame; more are dropped (and counted).
    static constexpr size_t kMaxQueued = 64;

    // Lets the host call `method` on components of type `typeName` (their
    // reflected name).
    void allow(std::string typeName, std::string method);
    bool allowed(std::string_view typeName, std::string_view method) const;

    // Runs the message now on the first active object named `object`.
    // Returns "" when it ran, else why it was refused.
    std::string deliver(World& world, std::string_view object, std::string_view method, std::string_view message);

    // From any thread.
    void post(std::string object, std::string method, std::string message);
    // Delivers what was posted (main thread, once per frame).
    void deliverPosted(World& world);

private:
    struct Posted {
        std::string object, method, message;
    };
    std::set<std::pair<std::string, std::string>, std::less<>> allowed_;
    std::mutex mutex_;
    std::deque<Posted> queue_;
    size_t dropped_ = 0;
};

}  // namespace tp
