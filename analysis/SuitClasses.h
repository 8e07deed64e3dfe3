#pragma once

#include <cstdint>
#include <vector>

#include "analysis/CardCode.h"

namespace analysis {

// The 2,598,960 deals folded by suit symmetry: 134,459 classes, each with one
// representative deal (ascending codes) and the number of deals it stands for.
// The classes come in chunks, one for each pair of top two distinct ranks, so
// that threads can share them out.
class SuitClasses {
public:
    struct Class {
        DealtCodes cards;
        std::uint32_t weight;
    };

    static constexpr int kChunks = 78;  // pairs of ranks r1 > r2

    // Appends the classes of one chunk; chunk 0 is the largest (A, K).
    static void EnumerateChunk(int chunk, std::vector<Class>& out);
    static std::vector<Class> Enumerate();
};

}  // namespace analysis
