/*
 * Checks how Hand ranks the cards a player would hold before the draw, and how made and paying
 * hands are reported. Tables of sample holds fix the rank for each pattern, then a run of shuffled
 * deals compares GetHandRankBeforeDraw with a plain walk down the strategy list, where the first
 * predicate that holds decides. The predicates work on what InitilzeMembers has prepared, so it is
 * called before them and again after a card is added. GetHandRankBeforeDraw is called without that
 * step.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TestCards.h"
#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "cardlogic/MadeHand.h"
#include "cardlogic/MyExtentions.h"

namespace {

// A hold in the text form that H reads, with the rank it must get.
struct Case {
    const char* cards;
    // The numeric value of the HandRank. The values go up in tens in the order of the strategy
    // list further down, so a lower number is a better hold: 10 is the royal flush, 350 the last
    // row and 360 garbage.
    int rank;
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << "[" << c.cards << "] -> " << c.rank; }

// The instantiations below put their prefix before this name, as in ThreeSuited/BeforeDraw, so the
// plain tests that use the same suite name do not collide with it.
class BeforeDraw : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(BeforeDraw, Classifies) {
    const Hand hold = H(GetParam().cards);
    EXPECT_EQ(static_cast<int>(hold.GetHandRankBeforeDraw()), GetParam().rank) << "[" << GetParam().cards << "]";
}

// High cards make up for gaps in a suited run: 8 9 J has one gap and one high card and gets 170, 7
// 8 J has two gaps and gets 230, and 2 4 6 with two gaps and no high card gets 350. The last row
// repeats 9 J K in reverse to show that the order of the cards does not matter.
INSTANTIATE_TEST_SUITE_P(ThreeSuited, BeforeDraw,
                         testing::Values(Case{"Js Qs Ks", 170}, Case{"Ts Js As", 120}, Case{"Ts Qs As", 120},
                                         Case{"Ts Ks As", 120}, Case{"Ts Js Qs", 170}, Case{"Qs Ks As", 170},
                                         Case{"Js Qs As", 170}, Case{"9s Js Ks", 170}, Case{"As 3s 4s", 170},
                                         Case{"As 2s 3s", 230}, Case{"As 2s 4s", 230}, Case{"As 2s 5s", 230},
                                         Case{"As 4s 5s", 230}, Case{"As 3s 5s", 230}, Case{"2s 3s 4s", 230},
                                         Case{"3s 4s 5s", 170}, Case{"2s 3s 5s", 230}, Case{"4s 5s 7s", 230},
                                         Case{"7s 8s Js", 230}, Case{"8s 9s Js", 170}, Case{"2s 4s 6s", 350},
                                         Case{"2s 7s Ks", 360}, Case{"Ks Js 9s", 170}));

// An open run such as 2 3 4 5 gets 160, but A 2 3 4 can only be completed by a five and is garbage
// at 360. Inside straights count from three high cards up: 9 J Q K gets 220 and 8 9 T Q gets 360.
// Three jacks with a five are garbage too, because three of a kind is meant to be held without a
// kicker.
INSTANTIATE_TEST_SUITE_P(FourCards, BeforeDraw,
                         testing::Values(Case{"Ts Js Qs Ks", 40}, Case{"Ts Js Qs As", 40}, Case{"Js Qs Ks As", 40},
                                         Case{"9s Ts Js Qs", 90}, Case{"2s 3s 4s 6s", 90}, Case{"As 2s 3s 4s", 90},
                                         Case{"2s 5s 9s Ks", 130}, Case{"Tc Jd Qh Ks", 140}, Case{"9c Td Jh Qs", 160},
                                         Case{"2c 3d 4h 5s", 160}, Case{"Ac 2d 3h 4s", 360}, Case{"Jc Qd Kh As", 190},
                                         Case{"9c Jd Qh Ks", 220}, Case{"Tc Jd Qh As", 220}, Case{"Tc Jd Kh As", 220},
                                         Case{"Tc Qd Kh As", 220}, Case{"9s Js Qs Ks", 90}, Case{"Jc Jd 3h 3s", 100},
                                         Case{"Ac Ad Ah As", 30}, Case{"8c 9d Th Qs", 360}, Case{"Jc Jd Jh 5s", 360}));

// A ten counts as low: a pair of tens gets 150 where jacks get 110. Beside one high card it has
// value only when suited, and not with an ace: Ts Js gets 260, while Ts Jd and Ts As get 360.
INSTANTIATE_TEST_SUITE_P(TwoCards, BeforeDraw,
                         testing::Values(Case{"Qs Js", 180}, Case{"Ks Qs", 200}, Case{"Ks Js", 200}, Case{"As Ks", 210},
                                         Case{"As Qs", 210}, Case{"As Js", 210}, Case{"Qs Jd", 250}, Case{"Ks Qd", 270},
                                         Case{"Ks Jd", 270}, Case{"As Kd", 290}, Case{"As Qd", 290}, Case{"As Jd", 290},
                                         Case{"Ts Js", 260}, Case{"Ts Qs", 280}, Case{"Ts Ks", 310}, Case{"Ts Jd", 360},
                                         Case{"Ts As", 360}, Case{"Jc Jd", 110}, Case{"Ac Ad", 110}, Case{"Tc Td", 150},
                                         Case{"2c 2d", 150}, Case{"2s 3s", 360}));

// Patterns are tied to the number of cards held: three jacks get 70, but three fives with two
// other cards get 360. Four of a kind is the exception and keeps its rank with a fifth card. The
// ace also counts low, in A 2 3 4 5, and an empty hold is garbage.
INSTANTIATE_TEST_SUITE_P(OthersAndMadeHands, BeforeDraw,
                         testing::Values(Case{"Js", 300}, Case{"Qh", 320}, Case{"Kd", 330}, Case{"Ac", 340},
                                         Case{"Tc", 360}, Case{"Jc Jd Jh", 70}, Case{"Jc Jd 5h", 360}, Case{"", 360},
                                         Case{"5c 5d 5h Ks 2c", 360}, Case{"Jc Jd 3h 3s 9c", 360},
                                         Case{"Jc Jd 3h 5s 9c", 360}, Case{"Ac Ad Ah As 2c", 30},
                                         Case{"Th Jh Qh Kh Ah", 10}, Case{"As 2s 3s 4s 5s", 20},
                                         Case{"Kc Kd Kh 5s 5c", 50}, Case{"2s 7s 9s Js Ks", 60},
                                         Case{"Ac 2d 3h 4s 5c", 80}));

TEST(BeforeDraw, PredicatesAgreeWithTheRankReturned) {
    // Each partial predicate is true on its own rank's sample hold.
    struct Row {
        const char* cards;
        // A pointer to member, so one loop can call a different predicate for each row.
        bool (Hand::*predicate)() const;
    };
    const Row rows[] = {
        {"Ts Js Qs Ks", &Hand::Is4ToRoyalStraightFlash},
        {"9s Ts Js Qs", &Hand::Is4ToStraightFlush},
        {"Ts Js As", &Hand::IsThreeToRoyalStraitFlash},
        {"2s 5s 9s Ks", &Hand::IsFourToFlush},
        {"Tc Jd Qh Ks", &Hand::IsUnsuitedTJQK},
        {"9c Td Jh Qs", &Hand::IsFourToOutsideStrait0to2HighCards},
        {"Js Qs Ks", &Hand::IsThreeToStraightFlushType1},
        {"Qs Js", &Hand::IsSuitedQJ},
        {"Jc Qd Kh As", &Hand::IsFourToInsideStraitFourHighCards},
        {"Ks Js", &Hand::IsSuitedKQorKJ},
        {"As Js", &Hand::IsSuitedAKorAQorAJ},
        {"9c Jd Qh Ks", &Hand::IsFourToInsideStraightThreeHighCard},
        {"As 2s 3s", &Hand::IsThreeToStraightFlushType2},
        {"Jc Qd Kh", &Hand::IsUnsuitedJQK},
        {"Qs Jd", &Hand::IsUnSuitedJQ},
        {"Ts Js", &Hand::IsSuitedTJ},
        {"Ks Qd", &Hand::IsTwoUnsuitedHighCardsKingHigh},
        {"Ts Qs", &Hand::IsSuitedTQ},
        {"As Kd", &Hand::IsTwoUnsuitedHighCardsAceHigh},
        {"Js", &Hand::IsJackOnly},
        {"Ts Ks", &Hand::IsSuitedTK},
        {"Qs", &Hand::IsQueenOnly},
        {"Ks", &Hand::IsKingOnly},
        {"As", &Hand::IsAceOnly},
        {"2s 4s 6s", &Hand::IsThreeToStraightFlushType3},
    };
    for (const Row& r : rows) {
        const Hand hold = H(r.cards);
        hold.InitilzeMembers();
        EXPECT_TRUE((hold.*r.predicate)()) << r.cards;
        // Adding any fifth-suit-free kicker changes the count and breaks every pattern.
        Hand bigger = hold;
        bigger.Add(MakeCard(5, 9));
        // Worked out again for the larger hand; otherwise the predicate would judge the cards from
        // before the Add.
        bigger.InitilzeMembers();
        EXPECT_FALSE((bigger.*r.predicate)()) << r.cards << " + kicker";
    }
}

// The strategy list tested row by row, as written: the classifier's own
// ordering must give the same rank for every hold.
TEST(BeforeDraw, MatchesTheStrategyListInItsWrittenOrder) {
    using P = bool (Hand::*)() const;
    // The order of the rows is part of the test: a hold that fits several predicates takes the
    // rank of the first. A row moved here changes the expected rank of such holds.
    const std::pair<P, HandRank> list[] = {
        {&Hand::IsRoyalStraightFlash, HandRank::RoyalStraightFlush},
        {&Hand::IsStraightFlash, HandRank::StraightFlush},
        {&Hand::IsFourOfAKind, HandRank::FourOfAKind},
        {&Hand::Is4ToRoyalStraightFlash, HandRank::FourToRoyalStraightFlush},
        {&Hand::IsFullHouse, HandRank::FullHouse},
        {&Hand::IsFlush, HandRank::Flush},
        {&Hand::Is3OfAKind, HandRank::ThreeOfAKind},
        {&Hand::IsStraight, HandRank::Straight},
        {&Hand::Is4ToStraightFlush, HandRank::FourToStraightFlush},
        {&Hand::IsTwoPairs, HandRank::TwoPairs},
        {&Hand::IsHighPair, HandRank::HighPair},
        {&Hand::IsThreeToRoyalStraitFlash, HandRank::ThreeToRoyalStraightFlush},
        {&Hand::IsFourToFlush, HandRank::FourToFlush},
        {&Hand::IsUnsuitedTJQK, HandRank::UnSuitedTJQK},
        {&Hand::IsLowPair, HandRank::LowPair},
        {&Hand::IsFourToOutsideStrait0to2HighCards, HandRank::FourToOutsideStraight0to2HighCards},
        {&Hand::IsThreeToStraightFlushType1, HandRank::ThreeToStraightFlushType1},
        {&Hand::IsSuitedQJ, HandRank::SuitedQJ},
        {&Hand::IsFourToInsideStraitFourHighCards, HandRank::FourToInsideStraight4HighCards},
        {&Hand::IsSuitedKQorKJ, HandRank::SuitedKQorKJ},
        {&Hand::IsSuitedAKorAQorAJ, HandRank::SuitedAKorAQorAJ},
        {&Hand::IsFourToInsideStraightThreeHighCard, HandRank::FourToInsideStraight3HighCards},
        {&Hand::IsThreeToStraightFlushType2, HandRank::ThreeToStraightFlushType2},
        {&Hand::IsUnsuitedJQK, HandRank::UnsuitedJQK},
        {&Hand::IsUnSuitedJQ, HandRank::UnsuitedJQ},
        {&Hand::IsSuitedTJ, HandRank::SuitedTJ},
        {&Hand::IsTwoUnsuitedHighCardsKingHigh, HandRank::TwoUsuitedHighCardsKHighest},
        {&Hand::IsSuitedTQ, HandRank::SuitedTQ},
        {&Hand::IsTwoUnsuitedHighCardsAceHigh, HandRank::TwoUnsuitedHighCardsAHighest},
        {&Hand::IsJackOnly, HandRank::JOnly},
        {&Hand::IsSuitedTK, HandRank::SuitedTK},
        {&Hand::IsQueenOnly, HandRank::QOnly},
        {&Hand::IsKingOnly, HandRank::KOnly},
        {&Hand::IsAceOnly, HandRank::AOnly},
        {&Hand::IsThreeToStraightFlushType3, HandRank::ThreeToStraightFlushType3},
    };
    // A fixed seed gives the same deals on each run, so a mismatch can be reproduced.
    MyExtentions::ThreadSafeRandom::Seed(5);
    Deck deck(false);
    std::set<HandRank> reached;
    for (int deal = 0; deal < 20000; ++deal) {
        deck.Initilize();
        deck.Shuffle();
        for (const Hand& hold : deck.PullXTopCards(5, true).GetAllDrawOptionalHands()) {
            hold.InitilzeMembers();
            // Garbage has no predicate and no row; it is what remains when nothing in the list
            // fits.
            HandRank expected = HandRank::Garbage;
            for (const auto& [predicate, rank] : list) {
                if ((hold.*predicate)()) {
                    expected = rank;
                    break;
                }
            }
            reached.insert(expected);
            // Stops at the first hold that differs and prints it, so that one wrong rule does not
            // fill the output with failures.
            ASSERT_EQ(hold.GetHandRankBeforeDraw(), expected) << hold.ToString();
        }
    }
    // The list has 35 ranks and garbage makes 36, so up to three may go unmet. The check keeps the
    // comparison from passing on deals that reach only a few of the ranks.
    EXPECT_GE(reached.size(), 33u);  // every rank but the rarest made hands is met
}

// A hold that is already a made hand is named beside the list's rank.
TEST(MadeHand, NamedBesideTheListsRank) {
    struct Case {
        // Card numbers without suits, 11 being the jack and 13 the king, so the made hands here
        // rest on equal numbers alone.
        std::vector<int> numbers;
        HandRank list;
        const char* text;
    };
    // The made hand is added only where the list's rank does not already say it. Two kings and two
    // fives are named once as Two Pairs; with a nine beside them the list says Garbage and the
    // pairs follow after "holds". A hold with nothing made, such as K Q J, shows the list's rank
    // alone.
    const Case cases[] = {
        {{13, 13, 5, 5, 9}, HandRank::Garbage, "Garbage, holds Two Pairs"},
        {{13, 13, 5, 5}, HandRank::TwoPairs, "Two Pairs"},
        {{11, 11, 4}, HandRank::Garbage, "Garbage, holds High Pair"},
        {{7, 7, 7, 2}, HandRank::Garbage, "Garbage, holds 3 of a Kind"},
        {{7, 7, 7, 2, 2}, HandRank::FullHouse, "Full House"},
        {{9, 9, 9, 9, 3}, HandRank::FourOfAKind, "4 of a Kind"},
        {{6, 6, 12}, HandRank::Garbage, "Garbage, holds Low Pair"},
        {{13, 12, 11}, HandRank::UnsuitedJQK, "Unsuited JQK"},
        {{}, HandRank::Garbage, "Garbage"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeldRankText(c.list, MadeHandOf(c.numbers)), c.text) << c.text;
}

// The winning cards of a paying final hand, by position.
TEST(MadeHand, PayingCardsAreTheOnesThatMakeThePaidHand) {
    // The lowest bit stands for the first card, so a mask reads from right to left: in 7s 2d 7c 9h
    // 7h the sevens are cards 1, 3 and 5, which gives 0b10101. Kickers stay 0, and hands that need
    // all five cards give 0b11111.
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"Js Jd 5c 9h 2s", 0b00011},  // jacks or better: the pair
        {"5s 5d Jc 9h 2s", 0b00000},  // a low pair does not pay
        {"Ks 4d Kc 4h 2s", 0b01111},  // two pairs
        {"7s 2d 7c 9h 7h", 0b10101},  // three of a kind
        {"Qs Qd Qc Qh 2s", 0b01111},  // four of a kind
        {"3s 4d 5c 6h 7s", 0b11111},  // straight
        {"2h 9h 5h Jh Kh", 0b11111},  // flush
        {"9s 9d 4c 4h 9h", 0b11111},  // full house
        {"2c 4d 7h 9s Kh", 0b00000},  // nothing
    };
    for (const auto& [text, mask] : cases) EXPECT_EQ(PayingCards(Hand(Cards(text))), mask) << text;
}
