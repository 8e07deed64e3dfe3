/*
 * Finds deals by rejection: shuffle the full deck, read the top five cards, and keep them or
 * shuffle again. The filters supply the test by valuing all 32 holds of a deal and comparing the
 * best with those worth less. A replay instead swaps chosen cards to the top of a shuffled deck.
 */
#include "coach/DealPicker.h"

#include <algorithm>

#include "analysis/HoldOptions.h"

namespace coach {

bool TopFive(const Deck& deck, DealtCodes& out) {
    if (deck.InDeck().size() < out.size()) return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const CardRef& card = deck.InDeck()[i];
        const auto code = card ? analysis::CardCode::FromCard(*card) : std::nullopt;
        if (!code) return false;
        out[i] = *code;
    }
    return analysis::CardCode::IsValidDeal(out);
}

bool ShuffleUntil(Deck& deck, const DealTest& test, int tries) {
    // At least one pass runs, so the deck is refilled and shuffled even with tries at 0 or below.
    for (int i = 0; i < std::max(tries, 1); ++i) {
        deck.Initilize();
        deck.Shuffle();
        DealtCodes top{};
        if (TopFive(deck, top) && test(top)) return true;
    }
    return false;
}

void StackTop(Deck& deck, const DealtCodes& cards) {
    deck.Initilize();
    deck.Shuffle();
    auto& in = deck.InDeck();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Searching from i onward leaves the cards already placed alone, and swapping keeps the
        // deck complete.
        const auto at = std::find_if(in.begin() + static_cast<std::ptrdiff_t>(i), in.end(), [&](const CardRef& c) {
            return c && analysis::CardCode::FromCard(*c) == cards[i];
        });
        if (at != in.end()) std::iter_swap(in.begin() + static_cast<std::ptrdiff_t>(i), at);
    }
}

bool DealFilters::Poses(const DealtCodes& dealt, const std::set<Situation>& situations) const {
    if (situations.empty()) return false;
    const Totals totals = mCoach.Values(dealt);
    std::int64_t best = 0;
    for (const std::int64_t t : totals) best = std::max(best, t);
    std::array<HandRank, analysis::HoldOptions::kCount> ranks{};
    for (unsigned mask = 0; mask < 32; ++mask) ranks[mask] = mCoach.Rank(dealt, static_cast<std::uint8_t>(mask));
    for (const Situation& s : situations) {
        bool bestHasRank = false;
        bool worseHasRank = false;
        for (unsigned mask = 0; mask < 32; ++mask) {
            if (totals[mask] == best && ranks[mask] == s.best) bestHasRank = true;
            // Another mask than the best one must match here, and strictly below the best, so a
            // tie never counts as the mistake.
            if (totals[mask] < best && ranks[mask] == s.held) worseHasRank = true;
        }
        if (bestHasRank && worseHasRank) return true;
    }
    return false;
}

bool DealFilters::IsTough(const DealtCodes& dealt) const {
    const Totals totals = mCoach.Values(dealt);
    const std::int64_t best = *std::max_element(totals.begin(), totals.end());
    // Stays -1 when all 32 holds tie, and such a deal is not tough. With top EVs of 0.54, 0.54 and
    // 0.50 the gap is 0.04, within the 0.05 limit.
    std::int64_t next = -1;
    for (const std::int64_t t : totals)
        if (t < best) next = std::max(next, t);
    return next >= 0 && EvOf(best - next) <= kToughGap;
}

}  // namespace coach
