/*
 * Turns each score board operation into a "leaderboard" event that carries the operation's name
 * and, where there is one, its score or board name. The operations and the result callbacks touch
 * none of the static fields; reset alone writes them here, at the latest when the world ends if
 * resetWhenWorldEnds was called.
 */
#include "game/net/LeaderBoard.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/world.h"

namespace tetrapod {
namespace {
// Takes the fields by value, so adding "call" changes a private copy. UpdateScore(61250) emits
// call "UpdateScore" and score 61250.
void show(const char* call, nlohmann::json fields = nlohmann::json::object()) {
    fields["call"] = call;
    tp::EventStream::emit("leaderboard", fields);
}
}  // namespace

void LeaderBoard::reset() {
    s_currentLeaderboard = ttLB = R15M = 0;
    s_initialized = ttLBready = ready15MR = false;
    m_findResult = m_findResult2 = m_findResult3 = m_uploadResult = m_downloadResult = {};
    m_entry = {};
    temp = {};
}

void LeaderBoard::resetWhenWorldEnds() {
    if (tp::World* w = tp::World::current()) w->atEnd(&s_initialized, [] { reset(); });
}

// The double braces matter: the json library reads a list of pairs that start with a string as an
// object, here one with the entry "name".
void LeaderBoard::Init(const std::string& LBName) { show("Init", {{"name", LBName}}); }
void LeaderBoard::InitTTLB() { show("InitTTLB"); }
void LeaderBoard::Init15MR() { show("Init15MR"); }
void LeaderBoard::UpdateScore(int32_t score) { show("UpdateScore", {{"score", score}}); }
void LeaderBoard::UpdateTT(int32_t score) { show("UpdateTT", {{"score", score}}); }
void LeaderBoard::Update15MScore(int32_t score) { show("Update15MScore", {{"score", score}}); }
void LeaderBoard::DownloadScore() { show("DownloadScore"); }

// The callbacks leave their arguments unread, so a failed result looks the same on the stream as a
// good one.
void LeaderBoard::OnLeaderboardFindResult(const LeaderboardFindResult&, bool) { show("OnLeaderboardFindResult"); }
void LeaderBoard::OnLeaderboardFind15MResult(const LeaderboardFindResult&, bool) { show("OnLeaderboardFind15MResult"); }
void LeaderBoard::OnLeaderboardUploadResult(const LeaderboardUploadResult&, bool) { show("OnLeaderboardUploadResult"); }
void LeaderBoard::OnLeaderboardUploadResult2(const LeaderboardUploadResult&, bool) { show("OnLeaderboardUploadResult2"); }
void LeaderBoard::OnLeaderboardDownloadResult(const LeaderboardDownloadResult&, bool) { show("OnLeaderboardDownloadResult"); }

}  // namespace tetrapod
