/*
 * Takes messages from the host and runs the matching component method in the game. post() only
 * queues, under a mutex, so another thread may call it; deliverPosted() later empties the queue
 * and passes each message to deliver(). There the names and text are checked, the object is found,
 * and a method runs only if its type and name were registered with allow() and reflection knows
 * it. Failed checks go through refuse(), which logs them and hands back the reason; an empty
 * string means success.
 */
#include "engine/android/host_messages.h"

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event_stream.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace tp {

namespace {

// Well-formed UTF-8 without NUL bytes: what a Java string turns into.
bool cleanText(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        // The lead byte gives the number of continuation bytes: 0xE4 >> 4 is 0xE, so two follow. 9
        // marks a byte that cannot start a character, such as a stray 0x80.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        // Also catches a sequence cut off by the end of the text, before the loop below would read
        // past it.
        if (extra == 9 || i + extra >= s.size()) return false;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 0x2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values above Unicode's range. The bytes C0 80,
        // for example, decode to 0 with one extra byte, below the minimum of 0x80, so a NUL cannot
        // slip in that way.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The first characters of outside text, safe to put in a log line.
std::string shown(std::string_view s) {
    std::string out;
    // Control bytes become '?', so a line break in outside text cannot split the log line.
    for (char ch : s.substr(0, 40)) out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
    return s.size() > 40 ? out + "..." : out;
}

std::string refuse(std::string_view object, std::string_view method, const std::string& reason) {
    Log::warning("host message " + shown(object) + "." + shown(method) + " refused: " + reason);
    if (EventStream::active())
        EventStream::emit("android_callback", {{"object", shown(object)},
                                               {"method", shown(method)},
                                               {"accepted", false},
                                               {"reason", reason}});
    return reason;
}

}  // namespace

void HostMessages::allow(std::string typeName, std::string method) {
    allowed_.emplace(std::move(typeName), std::move(method));
}

// Type and method must match as a pair: allowing a method on one type does not open the same name
// on another.
bool HostMessages::allowed(std::string_view typeName, std::string_view method) const {
    for (auto& [t, m] : allowed_)
        if (t == typeName && m == method) return true;
    return false;
}

std::string HostMessages::deliver(World& world, std::string_view object, std::string_view method,
                                  std::string_view message) {
    // Length is tested before cleanText, so an oversized name is refused without being scanned.
    if (object.empty() || object.size() > kMaxNameBytes || !cleanText(object))
        return refuse(object, method, "the object name is empty, longer than 128 bytes or not clean text");
    if (method.empty() || method.size() > kMaxNameBytes || !cleanText(method))
        return refuse(object, method, "the method name is empty, longer than 128 bytes or not clean text");
    if (message.size() > kMaxMessageBytes || !cleanText(message))
        return refuse(object, method, "the argument is longer than 4096 bytes or not clean UTF-8 text");

    WorldScope scope(world);
    GameObject* target = world.find(object);
    if (!target) return refuse(object, method, "no active object of that name");
    // The first component with an allowed, reflected method takes the message and later ones are
    // not tried. A component lacking one is skipped, but an unsuitable parameter list ends the
    // search with a refusal.
    for (auto& c : target->components()) {
        std::string_view type = c->typeName();
        if (type.empty() || !allowed(type, method)) continue;
        const TypeInfo* info = Reflection::find(type);
        const MethodInfo* m = info ? info->method(method) : nullptr;
        if (!m) continue;
        std::vector<Value> args;
        if (m->params.size() == 1 && m->params[0] == FieldType::String) {
            args.emplace_back(std::string(message));
        } else if (!m->params.empty()) {
            return refuse(object, method, "the entry point does not take a text");
        }
        // A method without a parameter ignores the text, as the host always sends one.
        if (!m->call(c.get(), args)) return refuse(object, method, "the entry point refused its argument");
        if (EventStream::active())
            EventStream::emit("android_callback", {{"object", std::string(object)},
                                                   {"method", std::string(method)},
                                                   {"accepted", true}});
        return "";
    }
    return refuse(object, method, "the object has no host entry point of that name");
}

void HostMessages::post(std::string object, std::string method, std::string message) {
    std::lock_guard<std::mutex> lock(mutex_);
    // When the queue is full the new message is dropped and the older ones stay; the count is
    // reported at the next delivery.
    if (queue_.size() >= kMaxQueued) {
        ++dropped_;
        return;
    }
    queue_.push_back({std::move(object), std::move(method), std::move(message)});
}

void HostMessages::deliverPosted(World& world) {
    std::deque<Posted> batch;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out keeps the lock short and leaves it free while entry points run.
        // One that calls post() would otherwise lock the same mutex again; as it is, its message
        // waits for the next delivery.
        batch.swap(queue_);
        std::swap(dropped, dropped_);
    }
    if (dropped) Log::warning("host messages: " + std::to_string(dropped) + " dropped, more than 64 in one frame");
    // Runs in posting order. The returned reason is ignored because refuse() has already logged
    // it, and a refusal does not stop the rest of the batch.
    for (auto& p : batch) deliver(world, p.object, p.method, p.message);
}

}  // namespace tp
