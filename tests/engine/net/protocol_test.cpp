// The reliable channel's readers refuse damaged input with the reason and
// read back what the writers wrote.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/protocol.h"
#include "engine/net/wire_values.h"

namespace tp::net {
namespace {

// Runs messages through the encoder and decoder and checks both the values that come back and the
// reasons given for refusals. The encoded helper supplies whole, valid bytes, which the tests
// either decode as they are or damage at one chosen spot. Frames and list values are tested below
// the message level, with their own readers.
Bytes encoded(const NetMessage& m) {
    Bytes b;
    encodeMessage(m, b);
    return b;
}

TEST(Protocol, EveryKindReadsBackAsWritten) {
    // The hello carries a ticket of exactly kMaxTicket bytes, so the limit itself must be
    // accepted.
    NetMessage all[] = {
        HelloMsg{kProtocolVersion, 76561198000000001ull, Bytes(kMaxTicket, 7), 42}, WelcomeMsg{5},
        RefuseMsg{"no"}, SpawnBeginMsg{3}, SpawnEndMsg{},
        SpawnMsg{9, 2, kNoConnection, true, true, {1, 2, 3}, {0, 0, 0, 1}, Bytes{1, 2}}, DestroyMsg{9},
        FieldsMsg{9, Bytes{1, 0, 1, 2}}, OwnerMsg{9, 0, true}, CommandMsg{{9, 1, 77, Bytes{3}}},
        ClientCallMsg{{9, 0, 78, Bytes{}}}, UserMsg{11, Bytes{4, 5}}, PlayerRequestMsg{},
    };
    for (const NetMessage& m : all) {
        SCOPED_TRACE(messageKindName(m));
        std::string error;
        auto back = decodeMessage(encoded(m), error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(*back == m);
        // Comparing the bytes as well catches a field that was read wrongly but is left out of the
        // message comparison.
        EXPECT_EQ(encoded(*back), encoded(m));
    }
}

TEST(Protocol, DamagedMessagesAreRefusedWithTheReason) {
    Bytes spawn = encoded(SpawnMsg{9, 2, 1, false, false, {}, {}, Bytes{1, 2, 3}});
    Bytes hello = encoded(HelloMsg{kProtocolVersion, 1, Bytes{1}, 2});
    Bytes longTicket = hello;
    // Only the length changes and the ticket still holds one byte, yet the reason expected below
    // is the limit, not truncation.
    longTicket[11] = uint8_t(kMaxTicket + 1);  // the ticket's length byte
    Bytes trailing = encoded(DestroyMsg{4});
    trailing.push_back(0);
    // 0x84 holds the low bits of 4 plus the mark for another byte, and 0x00 then adds nothing, so
    // one byte would have done.
    Bytes overlong = {uint8_t(MessageKind::Destroy), 0x84, 0x00};  // 4 in two bytes
    Bytes nanSpawn = spawn;
    // The kind and the small numbers 9, 2 and 1 take one byte each, which puts the flags at offset
    // 4 and the position at 5. Larger numbers in the spawn message would shift both.
    for (int i = 0; i < 4; ++i) nanSpawn[5 + i] = 0xff;  // position x becomes NaN
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "truncated"},
        {"unknown kind", {200}, "unknown message kind"},
        {"truncated spawn", Bytes(spawn.begin(), spawn.end() - 2), "truncated"},
        {"ticket over the limit", longTicket, "over the limit"},
        {"trailing bytes", trailing, "stray bytes"},
        {"over-long varint", overlong, "over-long"},
        {"non-finite position", nanSpawn, "non-finite"},
        {"oversized", Bytes(kMaxMessage + 1, 1), "over the limit"},
        {"fields without fields", {uint8_t(MessageKind::Fields), 4}, "without fields"},
        {"spawn flag out of range", [&] { Bytes b = spawn; b[4] = 9; return b; }(), "flags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(decodeMessage(c.bytes, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Protocol, FramesStopAtTheFirstDamagedOne) {
    Bytes batch;
    appendFrame(batch, encoded(DestroyMsg{1}));
    appendFrame(batch, encoded(DestroyMsg{2}));
    batch.push_back(50);  // a frame claiming 50 bytes, with none after it
    std::vector<Bytes> seen;
    std::string error;
    EXPECT_FALSE(forEachFrame(batch, error, [&](ByteView m) { seen.emplace_back(m.begin(), m.end()); }));
    // Frames are handed on as they are read, so the two good ones have already been delivered when
    // the damaged one is found.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(Protocol, ListsAndTextsKeepTheirLimits) {
    Bytes b;
    WireWriter w(b);
    w.varint(kMaxListEntries + 1);
    WireReader r(b);
    std::vector<std::string> list;
    readValue(r, list);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(list.empty());
    // A count longer than the bytes left is refused before anything is made.
    Bytes shortList = {200, 1};
    // As a varint the two bytes are 72 + 1 * 128 = 200 entries, with no bytes left to hold them.
    WireReader r2(shortList);
    readValue(r2, list);
    EXPECT_NE(r2.error().find("longer than the message"), std::string::npos) << r2.error();
}

}  // namespace
}  // namespace tp::net
