#include "server/TimedGame.h"

#include <bit>

#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"

namespace server {

TimedReplay ReplayTimedGame(std::uint32_t seed, const std::vector<TimedHand>& hands) {
    TimedReplay replay;
    Deck deck(false);
    for (std::size_t i = 0; i < hands.size(); ++i) {
        deck.ShuffleForHand(seed, static_cast<int>(i));
        const Hand dealt = deck.PullXTopCards(5, true);
        const unsigned held = hands[i].Held & 0x1Fu;
        if (dealt.IsWeakHold(held)) ++replay.Mistakes;
        // The table's draw: one card off the deck for each unheld slot, left to right.
        Hand final;
        for (int p = 0; p < 5; ++p)
            final.Add((held & (1u << p)) ? dealt.At(p) : deck.PullXTopCards(1, true).At(0));
        replay.FinalRanks.push_back(final.GetHandRankAfterDraw());
        ++replay.Hands;
    }
    replay.Score = replay.Hands - replay.Mistakes;
    return replay;
}

namespace {
std::chrono::milliseconds Reveal(int cards) { return kRevealStep * cards; }
}  // namespace

int MaxTimedHands(std::chrono::seconds length) {
    // Every hand but the last is drawn within the length, each after a deal's reveal.
    return static_cast<int>(std::chrono::milliseconds(length) / Reveal(5)) + 1;
}

std::optional<ServiceError> CheckTimedRecord(const std::vector<TimedHand>& hands, const TimedWindow& window,
                                             const std::vector<HandRank>& finalRanks) {
    using std::chrono::milliseconds;
    if (hands.size() > static_cast<std::size_t>(MaxTimedHands(window.Length)))
        return ServiceError{ErrorCode::RecordOutsideWindow,
                            "The record holds more hands than a game of this length can"};
    for (const TimedHand& h : hands)
        if (h.Held > 0x1F) return ServiceError{ErrorCode::InvalidRequest, "A hand holds a position beyond the fifth card"};
    const milliseconds length = window.Length;
    const milliseconds latest = window.SinceStart + window.Grace;
    milliseconds earliest = Reveal(5) - kRevealTolerance;  // the first deal's reveal
    for (std::size_t i = 0; i < hands.size(); ++i) {
        const milliseconds at{hands[i].AtMs};
        if (at < earliest)
            return ServiceError{ErrorCode::RecordTooFast, "Hand " + std::to_string(i + 1) +
                                                              " was drawn sooner than the table deals and reveals"};
        if (at > latest)
            return ServiceError{ErrorCode::RecordOutsideWindow,
                                "Hand " + std::to_string(i + 1) + " is later than the record's arrival"};
        // After the time the table shows a hand's offer before the result: one more hand follows it.
        const bool offered = i < finalRanks.size() && EarnsPostOffer(finalRanks[i]);
        if (i + 1 < hands.size() && at > length && !offered)
            return ServiceError{ErrorCode::RecordOutsideWindow,
                                "Hand " + std::to_string(i + 1) + " was drawn after the game's time was up"};
        // The draw's reveal, then the next deal's.
        const int replaced = 5 - std::popcount(static_cast<unsigned>(hands[i].Held));
        earliest = at + Reveal(replaced) + Reveal(5) - kRevealTolerance;
    }
    return std::nullopt;
}

}  // namespace server
