// Reliable delivery through a second of latency each way with 25 % loss, 25 %
// duplication and reordering: every message exactly once and in order, no
// disconnect. 150 messages by default (about 20 s); TETRAPOD_SOAK=full sends 1000.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/transport.h"

namespace tp::net {
namespace {

// Sends numbered messages from a client transport to a host transport over loopback and compares
// what arrives with what was sent. Each step services both ends, and the host's callback collects
// the number from the front of each message. The link turns bad only after the connection stands,
// so connecting is not slowed by the latency.
bool fullSoak() {
    const char* v = std::getenv("TETRAPOD_SOAK");
    return v && std::strcmp(v, "full") == 0;
}

TEST(NetLinkSoak, ReliableExactlyOnceInOrderThroughOneSecondLatency) {
    const uint32_t count = fullSoak() ? 1000 : 150;
    LinkConditions bad{.latencyMs = 1000, .jitterMs = 100, .loss = 0.25f, .duplicate = 0.25f, .reorder = 0.1f, .seed = 11};
    TransportSettings s;
    // An answer takes about two seconds to come back and may be lost on the way, so the timeouts
    // leave room for several resends before the link counts as dead.
    s.timeoutMinMs = 20000;
    s.timeoutMaxMs = 60000;
    Transport host(s), client(s);
    std::vector<uint32_t> got;
    bool dropped = false;
    host.setCallbacks({nullptr, [&](ConnectionId, DisconnectReason) { dropped = true; },
                       [&](ConnectionId, ByteView b) {
                           uint32_t v = 0;
                           std::memcpy(&v, b.data(), 4);
                           got.push_back(v);
                       },
                       nullptr});
    bool connected = false;
    client.setCallbacks({[&](ConnectionId) { connected = true; }, nullptr, nullptr, nullptr});
    std::string error;
    ASSERT_TRUE(host.listen("127.0.0.1", 0, error)) << error;
    ConnectionId c = client.connect("127.0.0.1", host.port(), error);
    ASSERT_NE(c, kNoConnection) << error;
    auto step = [&] {
        host.service();
        client.service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!connected && std::chrono::steady_clock::now() < deadline) step();
    ASSERT_TRUE(connected);
    host.setConditions(bad);
    client.setConditions(bad);
    for (uint32_t i = 0; i < count; ++i) {
        Bytes b(300, uint8_t(i));
        // The first four bytes carry the index that the host's callback reads back; the rest keep
        // the fill value.
        std::memcpy(b.data(), &i, 4);
        ASSERT_TRUE(client.send(c, b));
        step();
    }
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(fullSoak() ? 240 : 60);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) step();
    // The wait above ends as soon as count messages are in. These 200 steps of at least 2 ms give
    // a late duplicate some 0.4 s to show up as an extra entry.
    for (int i = 0; i < 200; ++i) step();
    ASSERT_EQ(got.size(), count) << "delivered " << got.size();
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(got[i], i);
    EXPECT_FALSE(dropped);
}

}  // namespace
}  // namespace tp::net
