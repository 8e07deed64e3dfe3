#pragma once
// Timed games the backend can check. A game is dealt from a seed: hand i comes
// from Deck::ShuffleForHand(seed, i), so the table and the backend see the same
// cards. Its record is, per hand, the held positions and the moment of the
// draw; from these alone the replay finds the hands, the mistakes (holds the
// strategy list calls weak, as the trainer tip does) and the score. The table,
// the backend and the tests all use this one replay.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cardlogic/HandRank.h"
#include "contract/BackendTypes.h"
#include "contract/Outcome.h"

namespace server {

struct TimedReplay {
    int Hands = 0;
    int Mistakes = 0;
    int Score = 0;                       // hands less mistakes
    std::vector<HandRank> FinalRanks;    // each hand's pay rank after its draw
};

// Deals, draws and judges every hand of the record. Held masks above 31 are
// read as their low five bits; CheckTimedRecord refuses them first.
TimedReplay ReplayTimedGame(std::uint32_t seed, const std::vector<TimedHand>& hands);

// Measured to the millisecond on two clocks, a reveal may look this much shorter.
constexpr std::chrono::milliseconds kRevealTolerance{5};

struct TimedWindow {
    std::chrono::seconds Length{180};             // the game's seconds of play
    std::chrono::milliseconds SinceStart{0};      // the backend's clock: from the game's start to the record's arrival
    std::chrono::milliseconds Grace{30'000};      // for the network on the way in and out
};

// Why a record cannot be a game played at the table; nullopt when it can.
// Codes: InvalidRequest (a held mask beyond five cards, too many hands),
// RecordTooFast (two draws closer than the reveals between them allow),
// RecordOutsideWindow (a hand but the last after the game's length, unless
// the one before it earned the offer that comes before the result, or any hand
// later than the record's arrival). `finalRanks` are the replay's.
std::optional<ServiceError> CheckTimedRecord(const std::vector<TimedHand>& hands, const TimedWindow& window,
                                             const std::vector<HandRank>& finalRanks);

// The most hands a game of this length can hold.
int MaxTimedHands(std::chrono::seconds length);

}  // namespace server
