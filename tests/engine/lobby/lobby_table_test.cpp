// The lobby rules, on the table alone.
#include <gtest/gtest.h>

#include "engine/lobby/lobby_table.h"

using namespace tp;

namespace {

// The ids differ only in their low bits, so four distinct users need kUserIdBase to leave those
// bits clear.
constexpr uint64_t kA = kUserIdBase | 1, kB = kUserIdBase | 2, kC = kUserIdBase | 3, kD = kUserIdBase | 4;

// gtest builds a new fixture for each test, so the table starts empty every time. The code member
// receives the reason of a refused call and is only meaningful right after one.
struct LobbyTableTest : ::testing::Test {
    LobbyTable table;
    LobbyErrorCode code{};
    // Uses EXPECT because ASSERT cannot appear in a function that returns a value; after a failed
    // create the test goes on with whatever id came back.
    uint64_t make(uint64_t owner, LobbyType type = LobbyType::Public, int limit = 4) {
        auto r = table.create(owner, type, limit);
        EXPECT_EQ(r.result, LobbyResult::Ok);
        return r.lobby;
    }
    // The parameter hides the fixture's member of the same name, so this->code is needed to pass
    // the error output. The result is the refusal text, empty on success.
    std::string setCode(uint64_t owner, uint64_t lobby, const std::string& code) {
        return table.setData(owner, lobby, "Code", code, this->code);
    }
    std::vector<LobbyFilter> codeIs(const std::string& v) { return {{LobbyFilter::Kind::StringEqual, "Code", v}}; }
};

}  // namespace

TEST_F(LobbyTableTest, OnlyTheOwnerWritesAndEmptyValueClears) {
    uint64_t l = make(kA);
    // ASSERT, because the NotOwner answer below depends on B being a member; without the join it
    // would be the same case as C.
    ASSERT_EQ(table.join(kB, l), LobbyEnterResponse::Success);
    EXPECT_EQ(setCode(kA, l, "ABC123"), "");
    EXPECT_NE(setCode(kB, l, "XYZ999"), "");
    EXPECT_EQ(code, LobbyErrorCode::NotOwner);
    EXPECT_NE(setCode(kC, l, "XYZ999"), "");
    EXPECT_EQ(code, LobbyErrorCode::NotMember);
    EXPECT_NE(table.setJoinable(kB, l, false, code), "");
    // Still the first value, so neither refused write got through.
    EXPECT_EQ(*table.find(l)->info.find("Code"), "ABC123");
    EXPECT_EQ(setCode(kA, l, ""), "");
    // Clearing removes the key itself: the lookup gives null, not an empty string.
    EXPECT_EQ(table.find(l)->info.find("Code"), nullptr);
}

TEST_F(LobbyTableTest, KeyValueAndTotalSizeLimits) {
    uint64_t l = make(kA);
    // Both upper bounds are inclusive: 255 and 8192 pass, 256 and 8193 fail, and an empty key is
    // refused.
    struct Case {
        size_t key, value;
        bool ok;
    } cases[] = {{255, 8192, true}, {256, 1, false}, {0, 1, false}, {1, 8193, false}};
    for (auto& c : cases) {
        std::string why = table.setData(kA, l, std::string(c.key, 'k'), std::string(c.value, 'v'), code);
        EXPECT_EQ(why.empty(), c.ok) << c.key << "/" << c.value << ": " << why;
        // Removes the 8192-character value stored by the passing case, which would otherwise use
        // up the total measured below. For the refused cases there is nothing to clear, so the
        // result is ignored.
        table.setData(kA, l, std::string(255, 'k'), "", code);
    }
    // Two 8 KB values fit the 16 KB lobby total; a third does not, and changes nothing.
    EXPECT_EQ(table.setData(kA, l, "a", std::string(8000, 'x'), code), "");
    EXPECT_EQ(table.setData(kA, l, "b", std::string(8000, 'x'), code), "");
    EXPECT_NE(table.setData(kA, l, "c", std::string(8000, 'x'), code), "");
    EXPECT_EQ(table.find(l)->info.data.size(), 2u);
    // Replacing a value counts its new size, not both.
    EXPECT_EQ(table.setData(kA, l, "b", std::string(8150, 'y'), code), "");
}

TEST_F(LobbyTableTest, JoinAnswers) {
    // The owner takes one of the two places, so B fills the lobby and C finds it full.
    uint64_t open = make(kA, LobbyType::Public, 2);
    uint64_t closed = make(kA, LobbyType::Public, 4);
    table.setJoinable(kA, closed, false, code);
    uint64_t priv = make(kA, LobbyType::Private, 4);
    uint64_t friends = make(kA, LobbyType::FriendsOnly, 4);
    EXPECT_EQ(table.join(kB, open), LobbyEnterResponse::Success);
    EXPECT_EQ(table.join(kB, open), LobbyEnterResponse::Success);  // already in: entering again is fine
    EXPECT_EQ(table.join(kC, open), LobbyEnterResponse::Full);
    // One member in four places, so only the joinable flag can be the reason here.
    EXPECT_EQ(table.join(kC, closed), LobbyEnterResponse::NotAllowed);
    EXPECT_EQ(table.join(kC, priv), LobbyEnterResponse::NotAllowed);
    EXPECT_EQ(table.join(kC, friends), LobbyEnterResponse::NotAllowed);
    EXPECT_EQ(table.join(kC, kLobbyIdBase | 999), LobbyEnterResponse::DoesNotExist);
    // A and B: the repeated join did not count B twice.
    EXPECT_EQ(table.find(open)->info.members, 2);
}

TEST_F(LobbyTableTest, InvitationsOpenPrivateLobbiesButNotClosedOnes) {
    uint64_t priv = make(kA, LobbyType::Private, 4);
    EXPECT_NE(table.invite(kB, priv, kC, code), "");  // only members invite
    EXPECT_EQ(table.invite(kA, priv, kC, code), "");
    EXPECT_EQ(table.join(kC, priv), LobbyEnterResponse::Success);
    EXPECT_EQ(table.join(kD, priv), LobbyEnterResponse::NotAllowed);  // an invitation is for its user only
    EXPECT_EQ(table.invite(kA, priv, kD, code), "");
    // The invitation was accepted while the lobby was still joinable, so the refusal below comes
    // from the join and not from the invite.
    table.setJoinable(kA, priv, false, code);
    EXPECT_EQ(table.join(kD, priv), LobbyEnterResponse::NotAllowed);  // not joinable blocks the invited too
}

TEST_F(LobbyTableTest, ListsOnlyOpenJoinableNotFullAndFiltersByEquality) {
    uint64_t pub = make(kA);
    setCode(kA, pub, "AAAAAA");
    uint64_t invisible = make(kB, LobbyType::Invisible);
    table.setData(kB, invisible, "Code", "BBBBBB", code);
    uint64_t priv = make(kC, LobbyType::Private);
    table.setData(kC, priv, "Code", "AAAAAA", code);
    // With a limit of 1 the owner alone fills the lobby.
    uint64_t full = make(kD, LobbyType::Public, 1);
    table.setData(kD, full, "Code", "AAAAAA", code);

    // The comparison includes order: pub was created before invisible. An invisible lobby is still
    // listed; the private and the full one are not.
    EXPECT_EQ(table.search({}), (std::vector<uint64_t>{pub, invisible}));
    // The private and the full lobby carry this same code, so a matching filter does not bring
    // them back.
    EXPECT_EQ(table.search(codeIs("AAAAAA")), std::vector<uint64_t>{pub});
    EXPECT_EQ(table.search(codeIs("aaaaaa")), std::vector<uint64_t>{});  // equality is exact
    EXPECT_EQ(table.search(codeIs("")), std::vector<uint64_t>{});       // no lobby lacks a code
    std::vector<LobbyFilter> withDistance = codeIs("BBBBBB");
    LobbyFilter d;
    // A distance filter next to the code filter must not exclude the match.
    d.kind = LobbyFilter::Kind::Distance;
    d.distance = LobbyDistance::Close;
    withDistance.push_back(d);
    EXPECT_EQ(table.search(withDistance), std::vector<uint64_t>{invisible});
    table.setJoinable(kA, pub, false, code);
    EXPECT_EQ(table.search(codeIs("AAAAAA")), std::vector<uint64_t>{});
}

TEST_F(LobbyTableTest, OwnershipPassesAndTheEmptyLobbyGoes) {
    uint64_t l = make(kA);
    table.join(kB, l);
    table.join(kC, l);
    auto left = table.leave(kA, l);
    EXPECT_TRUE(left.wasMember);
    EXPECT_EQ(left.newOwner, kB);  // the longest-standing member
    EXPECT_EQ(setCode(kB, l, "NEWOWN"), "");
    // Leaving twice is harmless and is reported through wasMember.
    EXPECT_FALSE(table.leave(kA, l).wasMember);
    table.leave(kB, l);
    // C is the last one in, so this leave also deletes the lobby.
    EXPECT_TRUE(table.leave(kC, l).removed);
    EXPECT_EQ(table.find(l), nullptr);
    EXPECT_EQ(table.size(), 0u);
    // A user going away leaves everything at once.
    uint64_t m = make(kA), n = make(kA);
    table.join(kB, n);
    // Only lobbies that live on are returned: m had no one but A and is deleted, while n passes to
    // B.
    EXPECT_EQ(table.leaveAll(kA), std::vector<uint64_t>{n});
    EXPECT_EQ(table.find(m), nullptr);
    EXPECT_EQ(table.find(n)->info.owner, kB);
}

TEST_F(LobbyTableTest, CreationLimits) {
    LobbyTable small(LobbyTableLimits{.maxLobbies = 3, .maxLobbiesPerUser = 2});
    // The valid range is 1 to 250, both ends included. The two refused calls use up no quota,
    // since A can still create two lobbies afterwards.
    EXPECT_EQ(small.create(kA, LobbyType::Public, 0).result, LobbyResult::InvalidParam);
    EXPECT_EQ(small.create(kA, LobbyType::Public, 251).result, LobbyResult::InvalidParam);
    EXPECT_EQ(small.create(kA, LobbyType::Public, 250).result, LobbyResult::Ok);
    EXPECT_EQ(small.create(kA, LobbyType::Public, 4).result, LobbyResult::Ok);
    // The table holds two of three, so it is the limit per user that stops A.
    EXPECT_EQ(small.create(kA, LobbyType::Public, 4).result, LobbyResult::LimitExceeded);
    EXPECT_EQ(small.create(kB, LobbyType::Public, 4).result, LobbyResult::Ok);
    // C owns nothing yet; A's two lobbies and B's one have filled the table's three places.
    EXPECT_EQ(small.create(kC, LobbyType::Public, 4).result, LobbyResult::LimitExceeded);
}

TEST_F(LobbyTableTest, CodeSearchFollowsChangedClearedAndRemovedCodes) {
    uint64_t a = make(kA), b = make(kB);
    setCode(kA, a, "SAME00");
    table.setData(kB, b, "Code", "SAME00", code);
    EXPECT_EQ(table.search(codeIs("SAME00")), (std::vector<uint64_t>{a, b}));
    // Changing the code must take the lobby out of the results for the old value as well as add it
    // under the new one.
    setCode(kA, a, "MOVED0");
    EXPECT_EQ(table.search(codeIs("SAME00")), std::vector<uint64_t>{b});
    EXPECT_EQ(table.search(codeIs("MOVED0")), std::vector<uint64_t>{a});
    table.setData(kB, b, "Code", "", code);
    EXPECT_EQ(table.search(codeIs("SAME00")), std::vector<uint64_t>{});
    // Several filters: every one must hold, whichever is looked up first.
    table.setData(kA, a, "mode", "race", code);
    std::vector<LobbyFilter> both = codeIs("MOVED0");
    // The code matches but the mode does not, so the lobby must drop out; correcting this one
    // value below brings it back.
    both.push_back({LobbyFilter::Kind::StringEqual, "mode", "push"});
    EXPECT_EQ(table.search(both), std::vector<uint64_t>{});
    both[1].value = "race";
    EXPECT_EQ(table.search(both), std::vector<uint64_t>{a});
    // A was alone in the lobby, so leaving deletes it and its code must stop matching.
    table.leave(kA, a);
    EXPECT_EQ(table.search(codeIs("MOVED0")), std::vector<uint64_t>{});
    // A new lobby that happens to reuse the code is found, not the removed one.
    uint64_t c = make(kC);
    table.setData(kC, c, "Code", "MOVED0", code);
    EXPECT_EQ(table.search(codeIs("MOVED0")), std::vector<uint64_t>{c});
}
