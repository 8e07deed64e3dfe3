#pragma once
// One settled hand as the history keeps it, and the session's running figures.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "coach/Coach.h"

namespace coach {

// Where a hand's five cards came from.
namespace DealSource {
inline constexpr std::string_view Shuffle = "shuffle";  // an ordinary deal
inline constexpr std::string_view Drill = "drill";      // picked for a drilled situation
inline constexpr std::string_view Tough = "tough";      // picked for a close decision
inline constexpr std::string_view Replay = "replay";    // the five cards of a recorded hand
}  // namespace DealSource

// The pay table every hand of an older history was played on.
inline constexpr std::string_view kDefaultPay = "9/6";

// A kind of mistake: the strategy rank of a best hold and of the hold taken.
struct Situation {
    HandRank best = HandRank::Garbage;
    HandRank held = HandRank::Garbage;
    auto operator<=>(const Situation&) const = default;
};

struct HandRecord {
    std::int64_t id = 0;  // set by the history; 0 before it is stored
    std::string time;     // local "2026-12-24T07:20:20"
    std::string mode;     // the game mode's text
    std::string deal{DealSource::Shuffle};
    double bet = 0;
    DealtCodes dealt{};
    std::uint8_t hold = 0;  // position mask
    DealtCodes final{};     // the five cards after the draw, in slot order
    HandRank finalRank = HandRank::Garbage;
    double win = 0;
    Judgement judgement;  // the hold's exact value, the best value and a best hold
    bool tipShown = false;
    // The coach's best hold was shown before the draw: such a hand counts
    // neither as a mistake nor as accurate, and gives up nothing.
    bool hinted = false;
    std::string pay{kDefaultPay};  // the pay table's name

    double Cost() const { return hinted ? 0.0 : judgement.Cost(bet); }
    bool IsMistake() const { return !hinted && !judgement.IsBest(); }
    bool IsJudged() const { return !hinted; }
    Situation SituationOf() const;
};

// One line of key=value fields: id, time, mode (quoted), deal, bet, dealt,
// hold, final, rank, win, held, best, ev, best_ev, best_hold, cost, tip, hint, pay.
// Values to 6 decimals, cards as "Js,Qs,Ks" ("-" for none).
std::string FormatRecord(const HandRecord& record);
// "Js,Qs,Ks": the cards a mask holds, in slot order; "-" when none.
std::string HeldCardsText(const DealtCodes& dealt, std::uint8_t mask);
std::string CardsText(const DealtCodes& cards, char separator = ',');
// "Js Qs Ks" for people; "nothing" when none.
std::string HoldWords(const DealtCodes& dealt, std::uint8_t mask);
// The general number form: "1.25", "2.5", "1000".
std::string NumberText(double value);
// Fixed decimals: "0.3457".
std::string FixedText(double value, int decimals);

// Hands of one visit: counts and what was given up.
struct SessionStats {
    std::int64_t hands = 0;
    std::int64_t hinted = 0;  // played after a hint: not judged
    std::int64_t mistakes = 0;
    std::int64_t lost = 0;  // exact total per coin bet
    double givenUp = 0;     // coins

    void Add(const HandRecord& record);
    // Share of the judged hands held at the best exact value; 1 before the first.
    double Accuracy() const;
};

}  // namespace coach
