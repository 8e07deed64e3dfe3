#pragma once
// One leaderboard row.

#include <cstdint>
#include <string>

class LeaderboardItem {
public:
    std::string Username;
    std::int32_t Score = 0;
    std::int32_t Position = 0;  // 0 is the best

    bool operator==(const LeaderboardItem&) const = default;
};
