#pragma once
// Boards that take plain statistic posts, for tests of the boards' own rules
// (order, ties, windows, loads): the game's two boards take checked records of
// timed games only.

#include "contract/BackendSettings.h"

inline constexpr const char* kPlainBoard = "Top scores";
inline constexpr const char* kSecondPlainBoard = "Weekly scores";

// The game's statistics and the two plain boards.
inline server::BackendSettings WithPlainBoard(server::BackendSettings settings = {}) {
    settings.Statistics.push_back(kPlainBoard);
    settings.Statistics.push_back(kSecondPlainBoard);
    return settings;
}
