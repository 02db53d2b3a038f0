#pragma once
// Facade of the online score boards: one per course level, one for the total
// of the level best times, one for the 15 m race. No board service is wired
// in, so every operation accepts its arguments and does nothing else; each call
// shows on the event stream ("leaderboard" events) so callers can be checked.
// Scores are whole milliseconds.

#include <array>
#include <cstdint>
#include <string>

namespace tetrapod {

using LeaderboardHandle = uint64_t;

// Holder of one pending asynchronous result.
struct LeaderboardCallResult {
    uint64_t call = 0;
    bool pending = false;
};
struct LeaderboardEntry {
    uint64_t steamIDUser = 0;
    int32_t globalRank = 0;
    int32_t score = 0;
    int32_t details = 0;
    uint64_t ugc = 0;
};
// Result notifications of a board look-up, upload and download.
struct LeaderboardFindResult {
    LeaderboardHandle leaderboard = 0;
    bool found = false;
};
struct LeaderboardUploadResult {
    bool success = false;
    LeaderboardHandle leaderboard = 0;
    int32_t score = 0;
    bool scoreChanged = false;
    int32_t globalRankNew = 0;
    int32_t globalRankPrevious = 0;
};
struct LeaderboardDownloadResult {
    LeaderboardHandle leaderboard = 0;
    uint64_t entries = 0;
    int32_t entryCount = 0;
};

class LeaderBoard {
public:
    static inline LeaderboardHandle s_currentLeaderboard = 0;
    static inline LeaderboardHandle ttLB = 0;
    static inline LeaderboardHandle R15M = 0;
    static inline bool s_initialized = false;
    static inline bool ttLBready = false;
    static inline bool ready15MR = false;
    static inline LeaderboardCallResult m_findResult;
    static inline LeaderboardCallResult m_findResult2;
    static inline LeaderboardCallResult m_findResult3;
    static inline LeaderboardCallResult m_uploadResult;
    static inline LeaderboardCallResult m_downloadResult;
    static inline LeaderboardEntry m_entry;
    static inline std::array<int32_t, 1> temp{};

    static void Init(const std::string& LBName);
    // Forgets every handle and pending call (a fresh process).
    static void reset();
    // Resets the facade when the current world ends (once per world).
    static void resetWhenWorldEnds();
    static void InitTTLB();
    static void Init15MR();
    static void UpdateScore(int32_t score);
    static void UpdateTT(int32_t score);
    static void Update15MScore(int32_t score);
    static void DownloadScore();

    static void OnLeaderboardFindResult(const LeaderboardFindResult& result, bool ioFailure);
    static void OnLeaderboardFind15MResult(const LeaderboardFindResult& result, bool ioFailure);
    static void OnLeaderboardUploadResult(const LeaderboardUploadResult& result, bool ioFailure);
    static void OnLeaderboardUploadResult2(const LeaderboardUploadResult& result, bool ioFailure);
    static void OnLeaderboardDownloadResult(const LeaderboardDownloadResult& result, bool ioFailure);
};

}  // namespace tetrapod
