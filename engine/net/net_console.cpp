/*
 * Turns console commands into calls on the world's network manager. Commands that start or
 * configure something go through managerFor, which creates a manager when there is none; those
 * that inspect or stop use activeManager and answer "not connected" when nothing runs. A handler
 * returns an error text, or an empty string on success, and sends its normal output through
 * console.reply. Joining by user id takes a detour through a resolver stored in the world, whose
 * answer may arrive after the command has returned.
 */
#include "engine/net/net_console.h"

#include <cstdio>

#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_manager.h"

namespace tp::net {

namespace {

// A type of its own, because a world's context entries are looked up by type.
struct ResolverHolder {
    UserResolver resolver;
};

NetworkManager* findInScene(World& world) {
    for (auto& root : world.roots())
        if (auto* m = root->getComponentInChildren<NetworkManager>(true)) return m;
    return nullptr;
}

// The range is checked on the wide integer before narrowing: 70000 cast straight to 16 bits would
// become 4464. On an error `port` keeps its old value.
std::string readPort(const std::string& text, int64_t lo, uint16_t& port) {
    int64_t v = 0;
    if (auto e = readInteger("port", text, lo, 65535, v); !e.empty()) return e;
    port = uint16_t(v);
    return {};
}

const char* modeName(NetworkManager::Mode m) {
    // No default case, so a compiler that checks switches can point out a mode added later.
    switch (m) {
        case NetworkManager::Mode::Offline: return "offline";
        case NetworkManager::Mode::Server: return "server";
        case NetworkManager::Mode::Host: return "host";
        case NetworkManager::Mode::Client: return "client";
    }
    return "?";
}

}  // namespace

NetworkManager& managerFor(World& world) {
    // The running manager comes first: another one may sit earlier in the scene, and starting that
    // would put a second network in one world.
    if (NetworkManager* m = activeManager(world)) return *m;
    if (NetworkManager* m = findInScene(world)) return *m;
    // This adds an object to the scene, so a command that merely reads should use activeManager
    // instead.
    return *world.createObject("NetworkManager")->addComponent<NetworkManager>();
}

void setUserResolver(World& world, UserResolver resolver) {
    // Replaces any earlier resolver; an empty function makes join by user id answer that the lobby
    // service is not running.
    world.context<ResolverHolder>().resolver = std::move(resolver);
}

bool startDedicatedServer(World& world, uint16_t port, std::string& error) {
    NetworkManager& m = managerFor(world);
    // Listening takes its port from the settings, so it has to be stored before the start.
    m.settings().port = port;
    return m.startServer(error);
}

void installNet(World& world, Console& console) {
    console.registerCommand("host", "host [PORT]", "starts hosting (server and local player) on PORT (default 7777; 0: any free)",
                            [&world, &console](const Console::Args& a) {
                                if (a.size() > 1) return std::string("usage: host [PORT]");
                                NetworkManager& m = managerFor(world);
                                // The port goes into the manager's settings and stays there, so
                                // after `host 9000` and `leave` a bare `host` uses 9000 again.
                                // Zero is allowed here.
                                if (a.size() == 1)
                                    if (auto e = readPort(a[0], 0, m.settings().port); !e.empty()) return e;
                                std::string error;
                                if (!m.startHost(error)) return error;
                                // Asks the manager for the port in use, since with 0 the system
                                // picks one.
                                console.reply("hosting on port " + std::to_string(m.port()));
                                return std::string();
                            });
    console.registerCommand(
        "join", "join ADDRESS[:PORT] | join USERID", "connects to a host by IPv4 address, or by the user id hosting",
        [&world, &console](const Console::Args& a) {
            if (a.size() != 1) return std::string("usage: join ADDRESS[:PORT] | join USERID");
            const std::string& target = a[0];
            // A dot decides the reading: a target with one is an address, anything else must be a
            // user id from 1 up, so a host name without dots is refused as a bad number.
            if (target.find('.') == std::string::npos) {
                int64_t user = 0;
                if (auto e = readInteger("user id", target, 1, INT64_MAX, user); !e.empty()) return e;
                auto& resolver = world.context<ResolverHolder>().resolver;
                if (!resolver) return std::string("joining by user id needs the lobby service, which is not running");
                // The answer may come long after this command returned, so the lambda keeps the
                // world and looks the manager up again instead of holding a pointer to a component
                // that may be gone by then. The world itself must outlive the answer. Failures go
                // to the log, as the command has nothing left to return.
                World* w = &world;
                resolver(uint64_t(user), [w](bool ok, const std::string& address, uint16_t port, const std::string& error) {
                    if (!ok) {
                        Log::error("net: cannot join that user: " + error);
                        return;
                    }
                    std::string why;
                    if (!managerFor(*w).startClient(address, port, why)) Log::error("net: cannot join: " + why);
                });
                console.reply("looking up user " + target);
                return std::string();
            }
            std::string address = target;
            uint16_t port = 7777;
            if (auto colon = target.rfind(':'); colon != std::string::npos) {
                address = target.substr(0, colon);
                // Port 0 is refused when joining: it has meaning for a listener, not as a
                // destination.
                if (auto e = readPort(target.substr(colon + 1), 1, port); !e.empty()) return e;
            }
            NetworkManager& m = managerFor(world);
            std::string error;
            if (!m.startClient(address, port, error)) return error;
            console.reply("joining " + address + ":" + std::to_string(port));
            return std::string();
        });
    console.registerCommand("leave", "leave", "stops hosting or leaves the host", [&world, &console](const Console::Args& a) {
        if (auto e = expectNoArguments("leave", a); !e.empty()) return e;
        NetworkManager* m = activeManager(world);
        if (!m) return std::string("not connected");
        m->stop();
        console.reply("left");
        return std::string();
    });
    console.registerCommand("peers", "peers", "lists the connections: id, user id, address, round trip, loss",
                            [&world, &console](const Console::Args& a) {
                                if (auto e = expectNoArguments("peers", a); !e.empty()) return e;
                                NetworkManager* m = activeManager(world);
                                if (!m) return std::string("not connected");
                                std::vector<ConnectionId> list = m->connections();
                                // connections() lists accepted peers, and a client has none, so
                                // its one link to the host is shown instead.
                                if (m->mode() == NetworkManager::Mode::Client) list = {m->localConnection()};
                                for (ConnectionId c : list) {
                                    ConnectionStats s = m->connectionStats(c);
                                    char buf[200];
                                    std::snprintf(buf, sizeof buf, "connection %u user %llu %s rtt %u ms loss %.1f %%", c,
                                                  (unsigned long long)m->userIdOf(c),
                                                  c == kLocalConnection && m->mode() == NetworkManager::Mode::Host ? "local" : s.address.c_str(),
                                                  s.roundTripMs, s.loss * 100.0f);
                                    console.reply(buf);
                                }
                                return std::string();
                            });
    console.registerCommand("objects", "objects", "lists the replicated objects: id, template, owner, player",
                            [&world, &console](const Console::Args& a) {
                                if (auto e = expectNoArguments("objects", a); !e.empty()) return e;
                                NetworkManager* m = activeManager(world);
                                if (!m) return std::string("not connected");
                                for (NetworkIdentity* id : m->objects()) {
                                    std::string owner = id->owner() == kNoConnection ? "none" : std::to_string(id->owner());
                                    console.reply("object " + std::to_string(id->netId()) + " " + id->gameObject().name() +
                                                  " template " + std::to_string(id->templateId()) + " owner " + owner +
                                                  (id->isPlayer() ? " player" : ""));
                                }
                                return std::string();
                            });
    console.registerCommand(
        "netstats", "netstats", "mode, bytes per second up and down, snapshot size, round trip, loss",
        [&world, &console](const Console::Args& a) {
            if (auto e = expectNoArguments("netstats", a); !e.empty()) return e;
            NetworkManager* m = activeManager(world);
            if (!m) return std::string("not connected");
            const NetRates& r = m->rates();
            uint32_t rtt = 0;
            float loss = 0;
            std::vector<ConnectionId> list = m->mode() == NetworkManager::Mode::Client
                                                 ? std::vector<ConnectionId>{m->localConnection()}
                                                 : m->connections();
            size_t remote = 0;
            for (ConnectionId c : list) {
                // The host's own client has no link, so it counts neither as a peer nor towards
                // the worst figures.
                if (c == kLocalConnection && m->mode() == NetworkManager::Mode::Host) continue;
                ConnectionStats s = m->connectionStats(c);
                // One line covers all links, so it shows the worst: round trips of 20 and 80 ms
                // print as 80. Loss is a fraction until it is printed: 0.015 shows as 1.5 %.
                rtt = std::max(rtt, s.roundTripMs);
                loss = std::max(loss, s.loss);
                ++remote;
            }
            const NetCounters& n = m->counters();
            char buf[320];
            std::snprintf(buf, sizeof buf,
                          "%s peers %zu up %.0f B/s down %.0f B/s snapshot %zu B rtt %u ms loss %.1f %% "
                          "spawns %llu calls %llu refused %llu malformed %llu",
                          modeName(m->mode()), remote, r.upBytesPerSecond, r.downBytesPerSecond, r.snapshotBytes, rtt,
                          loss * 100.0f, (unsigned long long)n.spawns,
                          (unsigned long long)(n.commandsRun + n.clientCallsRun), (unsigned long long)n.commandsRefused,
                          (unsigned long long)n.malformed);
            console.reply(buf);
            return std::string();
        });
    console.registerCommand(
        "netlink", "netlink LATENCY_MS JITTER_MS LOSS DUPLICATE REORDER [SEED]",
        "conditions what this peer receives (loss, duplicate, reorder 0 to 1); netlink 0 0 0 0 0 turns it off",
        [&world, &console](const Console::Args& a) {
            if (a.size() != 5 && a.size() != 6) return std::string("usage: netlink LATENCY_MS JITTER_MS LOSS DUPLICATE REORDER [SEED]");
            double v[5];
            const char* names[5] = {"latency", "jitter", "loss", "duplicate", "reorder"};
            // Latency and jitter may reach 10000 ms; the other three are fractions and stop at 1.
            for (int i = 0; i < 5; ++i)
                if (auto e = readNumber(names[i], a[i], 0, i < 2 ? 10000 : 1, v[i]); !e.empty()) return e;
            LinkConditions c{float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), 1};
            if (a.size() == 6) {
                int64_t seed = 0;
                if (auto e = readInteger("seed", a[5], 0, INT64_MAX, seed); !e.empty()) return e;
                c.seed = uint64_t(seed);
            }
            NetworkManager& m = managerFor(world);
            // Stored for the next transport and applied to a running one as well, so netlink works
            // before or during a session.
            m.settings().transport.conditions = c;
            if (m.transport()) m.transport()->setConditions(c);
            console.reply(c.active() ? "link conditioned" : "link clean");
            return std::string();
        });
}

}  // namespace tp::net
