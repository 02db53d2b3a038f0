// The leaderboard facade: every operation is accepted, changes nothing and
// shows on the event stream in call order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "game/net/LeaderBoard.h"

using namespace tetrapod;

// Drives the leaderboard's static calls one after another and checks what they leave behind. A
// sink on the event stream parses each line and keeps the leaderboard events, stripped of the
// fields that vary between runs. Once the sink is gone, the collected list is compared with the
// expected one, where both order and fields count, and the static members must still hold zero or
// false.
TEST(LeaderBoard, EveryCallShowsInOrderAndLeavesStateUntouched) {
    std::vector<nlohmann::json> seen;
    int sink = tp::EventStream::addSink([&](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] == "leaderboard") {
            j.erase("event");
            j.erase("frame");
            j.erase("time");
            seen.push_back(j);
        }
    });
    LeaderBoard::Init("LB_Level_3");
    LeaderBoard::InitTTLB();
    LeaderBoard::Init15MR();
    LeaderBoard::UpdateScore(35200);
    LeaderBoard::UpdateTT(136250);
    LeaderBoard::Update15MScore(12000);
    LeaderBoard::DownloadScore();
    // The non-zero 42 and 43 would fail the zero checks at the end if these callbacks stored them
    // there.
    LeaderBoard::OnLeaderboardFindResult({42, true}, false);
    LeaderBoard::OnLeaderboardFind15MResult({43, true}, false);
    LeaderBoard::OnLeaderboardUploadResult({}, true);
    LeaderBoard::OnLeaderboardUploadResult2({}, false);
    LeaderBoard::OnLeaderboardDownloadResult({}, false);
    // The sink writes to a local vector by reference, so it has to go before that vector does.
    tp::EventStream::removeSink(sink);

    std::vector<nlohmann::json> want = {
        {{"call", "Init"}, {"name", "LB_Level_3"}},
        {{"call", "InitTTLB"}},
        {{"call", "Init15MR"}},
        {{"call", "UpdateScore"}, {"score", 35200}},
        {{"call", "UpdateTT"}, {"score", 136250}},
        {{"call", "Update15MScore"}, {"score", 12000}},
        {{"call", "DownloadScore"}},
        {{"call", "OnLeaderboardFindResult"}},
        {{"call", "OnLeaderboardFind15MResult"}},
        {{"call", "OnLeaderboardUploadResult"}},
        {{"call", "OnLeaderboardUploadResult2"}},
        {{"call", "OnLeaderboardDownloadResult"}},
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(LeaderBoard::s_currentLeaderboard, 0u);
    EXPECT_EQ(LeaderBoard::R15M, 0u);
    EXPECT_FALSE(LeaderBoard::s_initialized);
    EXPECT_FALSE(LeaderBoard::ready15MR);
    EXPECT_FALSE(LeaderBoard::m_uploadResult.pending);
    EXPECT_EQ(LeaderBoard::m_entry.score, 0);
}
