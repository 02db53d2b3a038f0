#pragma once
// Remote calls, registered once per process under a fixed text identifier
// (class name and signature, "Player.CmdSetName(string)"); the wire carries
// its 32-bit hash. Commands go from a client to the server and run only when
// the sender owns the object; client calls go from the server to every client.
// Register every call before the first connection: the identifiers are part
// of the registration hash both sides compare.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/net/wire_values.h"

namespace tp::net {

class NetworkBehaviour;

enum class CallKind : uint8_t { Command, ClientCall };

struct CallId {
    uint32_t hash = 0;
    constexpr bool operator==(const CallId&) const = default;
};

class NetCalls {
public:
    // Reads the arguments and runs the call; false (with the reader's error)
    // when the arguments are malformed or the component is of another type.
    using Invoker = std::function<bool(NetworkBehaviour&, WireReader&)>;
    struct Entry {
        std::string name;
        CallKind kind;
        Invoker invoke;
    };

    template <class T, class... A>
    static CallId command(std::string name, void (T::*fn)(A...)) {
        return add(std::move(name), CallKind::Command, makeInvoker(fn));
    }
    template <class T, class... A>
    static CallId clientCall(std::string name, void (T::*fn)(A...)) {
        return add(std::move(name), CallKind::ClientCall, makeInvoker(fn));
    }

    static const Entry* find(uint32_t hash);
    // Every registered identifier with its kind, sorted: what the registration hash covers.
    static std::vector<std::string> signatures();

    template <class... A>
    static void writeArgs(WireWriter& w, const A&... args) {
        (writeValue(w, args), ...);
    }

private:
    static CallId add(std::string name, CallKind kind, Invoker invoke);

    template <class T, class... A>
    static Invoker makeInvoker(void (T::*fn)(A...)) {
        return [fn](NetworkBehaviour& b, WireReader& r) -> bool {
            T* target = dynamic_cast<T*>(&b);
            if (!target) {
                r.fail("the call's component is of another type");
                return false;
            }
            std::tuple<std::decay_t<A>...> args;
            std::apply([&](auto&... a) { (readValue(r, a), ...); }, args);
            if (!r.expectEnd("the call's arguments")) return false;
            std::apply([&](auto&... a) { (target->*fn)(a...); }, args);
            return true;
        };
    }
};

}  // namespace tp::net
