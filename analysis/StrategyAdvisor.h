#pragma once

#include <cstdint>
#include <vector>

#include "analysis/CardCode.h"
#include "analysis/HoldEvaluator.h"
#include "cardlogic/HandRank.h"

namespace analysis {

// The trainer's advice at table speed: the strategy rank of every hold comes
// from the card logic's own classifier, run once for every distinct pattern
// (sorted numbers, one suit or not), which is all it looks at. Advice() then
// gives what the first entry of Hand::GetBestHandsToHeld holds.
class StrategyAdvisor {
public:
    StrategyAdvisor();

    // Strategy rank of a set of 0 to 5 cards, given ascending.
    HandRank Rank(const CardCodeValue* ascending, int count) const;

    // Position mask of the advised hold: the best strategy rank, and among
    // equal ranks the earliest in the fixed option order.
    std::uint8_t Advice(const HoldEvaluator::Deal& deal) const;
    // Throws std::invalid_argument unless the codes are five different cards.
    std::uint8_t Advice(const DealtCodes& cards) const;

    // Changes whenever any pattern's rank does: what tables derived from the
    // advice are keyed by.
    std::uint64_t Fingerprint() const;

private:
    // Ranks by pattern: (offset of the size + rank of the sorted numbers) * 2
    // + one suit; stored as value / 10.
    std::vector<std::uint8_t> mRanks;
};

}  // namespace analysis
