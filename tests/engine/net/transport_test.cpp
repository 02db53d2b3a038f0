// The ENet transport on loopback: both channels, size bounds, clean and
// timed-out disconnects, and reliable delivery through the link conditioner.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/net/transport.h"
#include "engine/net/wire.h"
#include "net_test_support.h"

namespace tp::net {
namespace {

using testing::pumpUntil;

// One end of a link together with a log of what it heard. The lists grow in callback order, so
// index 0 is the first event. The callbacks hold `this`, so a Side must stay where it was
// constructed.
struct Side {
    Transport transport;
    std::vector<ConnectionId> connected;
    std::vector<std::pair<ConnectionId, DisconnectReason>> disconnected;
    std::vector<Bytes> reliable, unsequenced;

    // Payloads are copied out of the view into owned Bytes, so a test can compare them long after
    // the callback has returned.
    explicit Side(TransportSettings s = {}) : transport(s) {
        transport.setCallbacks({
            [this](ConnectionId c) { connected.push_back(c); },
            [this](ConnectionId c, DisconnectReason r) { disconnected.push_back({c, r}); },
            [this](ConnectionId, ByteView b) { reliable.emplace_back(b.begin(), b.end()); },
            [this](ConnectionId, ByteView b) { unsequenced.emplace_back(b.begin(), b.end()); },
        });
    }
};

// Two transports in one process, already connected when the constructor ends. A test drives both
// through step(), because either end makes progress only while it is serviced.
struct Pair {
    Side host, client;
    ConnectionId toHost = kNoConnection;
    Pair(TransportSettings hostSettings = {}, TransportSettings clientSettings = {})
        : host(hostSettings), client(clientSettings) {
        // Port 0 lets the system pick a free port, which port() then reports to the client. The
        // checks are EXPECT because gtest's fatal assertions return from the function and cannot
        // be used in a constructor.
        std::string error;
        EXPECT_TRUE(host.transport.listen("127.0.0.1", 0, error)) << error;
        toHost = client.transport.connect("127.0.0.1", host.transport.port(), error);
        EXPECT_NE(toHost, kNoConnection) << error;
        // connect() only begins the handshake. Both ends are stepped until both have reported the
        // connection, so toClient() has an id to return afterwards.
        EXPECT_TRUE(pumpUntil([&] { step(); }, [&] { return !host.connected.empty() && !client.connected.empty(); }));
    }
    void step() {
        host.transport.service();
        client.transport.service();
    }
    // Ids belong to the transport that issued them: this one is for calls on the host, toHost for
    // calls on the client.
    ConnectionId toClient() const { return host.connected.empty() ? kNoConnection : host.connected.front(); }
};

// A payload that tells its own number: i, then its low byte repeated up to `size`. For i = 300 the
// filler is 44. Comparing whole payloads thus catches a swapped, cut or damaged message.
Bytes numbered(uint32_t i, size_t size = 8) {
    Bytes b;
    WireWriter w(b);
    w.u32(i);
    while (b.size() < size) b.push_back(uint8_t(i));
    return b;
}

TEST(Transport, BothChannelsCarryBytesBothWays) {
    Pair p;
    ASSERT_TRUE(p.client.transport.send(p.toHost, numbered(7)));
    ASSERT_TRUE(p.host.transport.sendUnsequenced(p.toClient(), numbered(9, kMaxUnsequenced)));
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return !p.host.reliable.empty() && !p.client.unsequenced.empty(); }));
    EXPECT_EQ(p.host.reliable[0], numbered(7));
    EXPECT_EQ(p.client.unsequenced[0], numbered(9, kMaxUnsequenced));
    // Just the 8 bytes of numbered(7): the larger unsequenced packet went the other way, and
    // protocol overhead is not counted.
    EXPECT_EQ(p.host.transport.stats(p.toClient()).bytesReceived, 8u);
}

TEST(Transport, RefusesOversizedPacketsAndBadAddresses) {
    Pair p;
    // One byte past the limit; the test above sends exactly kMaxUnsequenced and succeeds, so the
    // two pin the bound from both sides.
    EXPECT_FALSE(p.host.transport.sendUnsequenced(p.toClient(), Bytes(kMaxUnsequenced + 1)));
    EXPECT_FALSE(p.host.transport.send(p.toClient(), Bytes(kMaxReliablePacket + 1)));
    EXPECT_FALSE(p.host.transport.send(12345, numbered(1)));  // unknown connection
    std::string error;
    Transport t;
    EXPECT_EQ(t.connect("example.org", 4000, error), kNoConnection);
    EXPECT_NE(error.find("numeric"), std::string::npos);
    // The text begins with a valid address, but the string as a whole must be one.
    EXPECT_FALSE(t.listen("127.0.0.1; rm -rf /", 0, error));
}

TEST(Transport, CleanDisconnectIsHeardAsClosed) {
    Pair p;
    p.client.transport.disconnect(p.toHost);
    // No step has run since disconnect(), so the local callback must come from within that call.
    // The host hears of it only through the pumping below.
    ASSERT_EQ(p.client.disconnected.size(), 1u);
    EXPECT_EQ(p.client.disconnected[0].second, DisconnectReason::Local);
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return !p.host.disconnected.empty(); }));
    EXPECT_EQ(p.host.disconnected[0].second, DisconnectReason::Closed);
    EXPECT_TRUE(p.host.transport.connections().empty());
}

TEST(Transport, SilentPeerTimesOut) {
    TransportSettings quick;
    // Short timeouts let the host give up well within the 5 seconds the wait below allows.
    quick.timeoutMinMs = 300;
    quick.timeoutMaxMs = 600;
    Pair p(quick, quick);
    // The client goes silent (its packets all lost): the host gives up on it.
    p.host.transport.setConditions({.loss = 1.0f});
    // ENet judges a peer dead by reliable data that stays unacknowledged, and this message gives
    // the host some at once.
    ASSERT_TRUE(p.host.transport.send(p.toClient(), numbered(1)));
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return !p.host.disconnected.empty(); }, 5.0));
    EXPECT_EQ(p.host.disconnected[0].second, DisconnectReason::TimedOut);
}

// Reliable messages arrive exactly once and in order through 25 % loss, 25 %
// duplication and reordering (the one-second-latency form is the soak test).
TEST(Transport, ReliableExactlyOnceInOrderOnABadLink) {
    LinkConditions bad{.latencyMs = 40, .jitterMs = 20, .loss = 0.25f, .duplicate = 0.25f, .reorder = 0.1f, .seed = 7};
    Pair p;
    p.host.transport.setConditions(bad);
    p.client.transport.setConditions(bad);
    constexpr uint32_t kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(p.client.transport.send(p.toHost, numbered(i, 400)));
        p.step();
        // Spreads the 200 sends over at least 400 ms, so delayed, repeated and reordered packets
        // mix with fresh ones.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return p.host.reliable.size() >= kCount; }, 20.0))
        << p.host.reliable.size() << " of " << kCount;
    for (int i = 0; i < 50; ++i) p.step();  // late duplicates would show here
    // The wait above accepts more than kCount, so the exact count is what rules out duplicates. It
    // also guards the indexing below, where comparing by position proves the order.
    ASSERT_EQ(p.host.reliable.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(p.host.reliable[i], numbered(i, 400)) << i;
    EXPECT_TRUE(p.host.disconnected.empty());
}

// Two seconds with nothing getting through is ridden out without a disconnect.
TEST(Transport, TwoSecondBlackoutRecovers) {
    Pair p;
    p.host.transport.setConditions({.loss = 1.0f});
    p.client.transport.setConditions({.loss = 1.0f});
    ASSERT_TRUE(p.client.transport.send(p.toHost, numbered(1)));
    auto start = std::chrono::steady_clock::now();
    // Both ends keep being serviced during the blackout, so their timers run and a timeout would
    // show as a disconnect.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        p.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(p.host.reliable.empty());
    p.host.transport.setConditions({});
    p.client.transport.setConditions({});
    // ENet waits longer between resends after each failure, so the message may arrive well after
    // the link is restored; hence the generous limit.
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return !p.host.reliable.empty(); }, 10.0));
    EXPECT_TRUE(p.host.disconnected.empty());
    EXPECT_TRUE(p.client.disconnected.empty());
}

// With a healthy link every unsequenced packet gets through: ENet's throttle never drops them.
TEST(Transport, ThrottleNeverDropsSnapshotsOnAHealthyLink) {
    Pair p;
    constexpr int kSnapshots = 300;
    for (int i = 0; i < kSnapshots; ++i) {
        ASSERT_TRUE(p.host.transport.sendUnsequenced(p.toClient(), numbered(uint32_t(i), 900)));
        // Reliable traffic beside it, as fields and calls flow during play.
        p.host.transport.send(p.toClient(), numbered(uint32_t(i), 200));
        p.step();
    }
    // Unsequenced packets are not sent again, so a single drop would leave the count below 300 and
    // this wait would fail.
    ASSERT_TRUE(pumpUntil([&] { p.step(); }, [&] { return p.client.unsequenced.size() >= size_t(kSnapshots); }));
    EXPECT_EQ(p.client.unsequenced.size(), size_t(kSnapshots));
}

}  // namespace
}  // namespace tp::net
