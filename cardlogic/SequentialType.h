#pragma once

// How close the sorted numbers of a hand are to a run.
enum class SequentialType : int {
    Full = 0,     // a run with no gap
    OneGap = 1,   // a run missing one number inside it
    TwoGaps = 2,  // a run missing two numbers inside it
    None = 3,     // fewer than three cards, a repeated number, or too far apart
};
