#pragma once
// Deals for drills, close decisions and replays. A pick never bends the shuffle:
// the whole deck is refilled and shuffled, and the five cards on top are kept
// as a deal or the deck is shuffled again, so every kept deal is as likely as
// any other deal that qualifies.

#include <functional>
#include <set>

#include "cardlogic/Deck.h"
#include "coach/Coach.h"
#include "coach/HandRecord.h"

namespace coach {

// The five cards on top of the deck (InDeck()[0..4]); false unless they are cards of the deck.
bool TopFive(const Deck& deck, DealtCodes& out);

using DealTest = std::function<bool(const DealtCodes&)>;

// Refills and shuffles the deck until test takes its top five cards, at most
// tries times; the last shuffle stands otherwise. Returns whether it was taken.
bool ShuffleUntil(Deck& deck, const DealTest& test, int tries);

// Refills and shuffles the deck, then puts these five cards on top in order.
void StackTop(Deck& deck, const DealtCodes& cards);

// The situations of recorded mistakes, and the deals that pose them.
class DealFilters {
public:
    // Within this much per coin bet, the two best holds make a close decision.
    static constexpr double kToughGap = 0.05;

    explicit DealFilters(const Coach& coach) : mCoach(coach) {}

    // True when a best hold of the deal has the rank s.best and a hold of rank
    // s.held is worth less: the deal invites that mistake again.
    bool Poses(const DealtCodes& dealt, const std::set<Situation>& situations) const;
    // The best hold and the best hold worth less than it are no more than
    // kToughGap apart (holds that tie with the best cannot be got wrong).
    bool IsTough(const DealtCodes& dealt) const;

private:
    const Coach& mCoach;
};

}  // namespace coach
