#pragma once

#include "analysis/ClassAdvice.h"
#include "analysis/GameReport.h"
#include "analysis/HoldEvaluator.h"
#include "analysis/StrategyAdvisor.h"

namespace analysis {

// The whole game: every deal's 32 holds, its best and its advised hold.
class GameSolver {
public:
    // The evaluator's pay table decides the game; threads > 1 shares out the
    // deals. The result does not depend on the thread count.
    static GameReport Solve(const HoldEvaluator& evaluator, const ClassAdvice& advice, unsigned threads = 1);
};

}  // namespace analysis
