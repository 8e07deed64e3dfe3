#pragma once
// One leaderboard row.

#include <cstdint>
#include <string>

class LeaderboardItem {
public:
    std::string Username;
    std::int32_t Score = 0;
    std::int32_t Position = 0;  // 0 is the best
    std::string PlayerId;       // the backend's, which tells the player's own row from a namesake's

    bool operator==(const LeaderboardItem&) const = default;
};
