/*
 * Checks which cards the advisor says to hold from a five-card deal. Advice turns its result into
 * rank and text pairs, which are compared with tables written by hand and, over many shuffled
 * deals, with a plain ranking of all 32 subsets. A lower rank number is a better hold, and each
 * rank is listed once. The order of the subsets matters because the first one to reach a rank is
 * the one listed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestCards.h"
#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "cardlogic/MyExtentions.h"

namespace {

struct Entry {
    int rank;
    std::string cards;
    bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print entries as (rank, cards); googletest finds it through the
// namespace of Entry.
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << "(" << e.rank << ", " << e.cards << ")"; }

std::vector<Entry> Advice(const Hand& dealt) {
    std::vector<Entry> out;
    for (const auto& [rank, hold] : dealt.GetBestHandsToHeld()) out.push_back({static_cast<int>(rank), Short(hold)});
    return out;
}

struct AdviceCase {
    const char* dealt;
    std::vector<Entry> expected;
};

// Names a failing case by its deal instead of dumping the bytes of the struct.
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << "[" << c.dealt << "]"; }

class BestHolds : public testing::TestWithParam<AdviceCase> {};

}  // namespace

TEST_P(BestHolds, ListsOneHoldPerRankBestFirst) { EXPECT_EQ(Advice(H(GetParam().dealt)), GetParam().expected); }

// With "Qs Qd Js Jd 5c", both Qs Js and Qd Jd are suited, but only the earlier subset is listed
// under 180; Js stands for both jacks in the same way. In "9c Ts Js Qs Ks" four cards at 40 come
// before the complete straight at 80. Each list ends with 360, holding nothing.
INSTANTIATE_TEST_SUITE_P(
    Deals, BestHolds,
    testing::Values(
        AdviceCase{
            "Js Qs Ks 2h 7d",
            {{170, "Js Qs Ks"}, {180, "Js Qs"}, {200, "Js Ks"}, {300, "Js"}, {320, "Qs"}, {330, "Ks"}, {360, ""}}},
        AdviceCase{"2s 7d 9c 4h 5d", {{360, ""}}},
        AdviceCase{"Qs Qd Js Jd 5c",
                   {{100, "Qs Qd Js Jd"},
                    {110, "Qs Qd"},
                    {180, "Qs Js"},
                    {250, "Qs Jd"},
                    {300, "Js"},
                    {320, "Qs"},
                    {360, ""}}},
        AdviceCase{"9c Ts Js Qs Ks",
                   {{40, "Ts Js Qs Ks"},
                    {80, "9c Ts Js Qs Ks"},
                    {160, "9c Ts Js Qs"},
                    {170, "Ts Js Qs"},
                    {180, "Js Qs"},
                    {200, "Js Ks"},
                    {220, "9c Js Qs Ks"},
                    {260, "Ts Js"},
                    {280, "Ts Qs"},
                    {300, "Js"},
                    {310, "Ts Ks"},
                    {320, "Qs"},
                    {330, "Ks"},
                    {360, ""}}},
        AdviceCase{"3h 3d 3c 7s 9s", {{70, "3h 3d 3c"}, {150, "3h 3d"}, {360, ""}}},
        AdviceCase{
            "Kd 5c Qs 8h As",
            {{210, "Qs As"}, {270, "Kd Qs"}, {290, "Kd As"}, {320, "Qs"}, {330, "Kd"}, {340, "As"}, {360, ""}}}));

TEST(BestHolds, RoyalFlushGivesFifteenEntries) {
    const auto advice = Advice(H("Ah Kh Qh Jh Th"));
    ASSERT_EQ(advice.size(), 15u);
    EXPECT_EQ(advice[0], (Entry{10, "Ah Kh Qh Jh Th"}));
    // All five four-card holds are parts of the same royal flush; the one that leaves out the last
    // card comes first in subset order and takes the entry.
    EXPECT_EQ(advice[1], (Entry{40, "Ah Kh Qh Jh"}));
    EXPECT_EQ(advice.back(), (Entry{360, ""}));
}

TEST(BestHolds, HoldsShareTheDealtCardsAndCarryTheirAnalysis) {
    const Hand dealt = H("Js Qs Ks 2h 7d");
    const auto advice = dealt.GetBestHandsToHeld();
    const Hand& best = advice[0].second;
    ASSERT_EQ(best.Count(), 3);
    // Compares addresses, not values: a hold refers to the very cards of the deal, so a caller can
    // match them by identity.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(best.At(i).get(), dealt.At(i).get());
    EXPECT_TRUE(best.IsThreeToStraightFlushType1());  // no InitilzeMembers needed
    EXPECT_TRUE(advice[1].second.IsSuitedQJ());
}

TEST(BestHolds, NeedsFiveCardsAndIgnoresExtras) {
    EXPECT_THROW(H("Js Qs Ks 2h").GetBestHandsToHeld(), std::out_of_range);
    EXPECT_THROW(H("Js Qs Ks 2h").GetAllDrawOptionalHands(), std::out_of_range);
    EXPECT_THROW(Hand().GetBestHandsToHeld(), std::out_of_range);
    // Counting the sixth card, Ts, would make Js Qs Ks Ts the best hold, so equal advice shows
    // that only the first five are used.
    EXPECT_EQ(Advice(H("Js Qs Ks 2h 7d Ts")), Advice(H("Js Qs Ks 2h 7d")));
}

// Subsets go by size, then by card positions from the left: 1 + 5 + 10 + 10 + 5 + 1 = 32. Changing
// this order changes which hold the advisor lists for a shared rank.
TEST(DrawOptions, ThirtyTwoSubsetsInFixedOrder) {
    const Hand dealt = H("2c 3c 4c 5c 6c");
    const auto options = dealt.GetAllDrawOptionalHands();
    ASSERT_EQ(options.size(), 32u);
    const std::vector<std::string> expected = {
        "",
        "2c",
        "3c",
        "4c",
        "5c",
        "6c",
        "2c 3c",
        "2c 4c",
        "2c 5c",
        "2c 6c",
        "3c 4c",
        "3c 5c",
        "3c 6c",
        "4c 5c",
        "4c 6c",
        "5c 6c",
        "2c 3c 4c",
        "2c 3c 5c",
        "2c 3c 6c",
        "2c 4c 5c",
        "2c 4c 6c",
        "2c 5c 6c",
        "3c 4c 5c",
        "3c 4c 6c",
        "3c 5c 6c",
        "4c 5c 6c",
        "2c 3c 4c 5c",
        "2c 3c 4c 6c",
        "2c 3c 5c 6c",
        "2c 4c 5c 6c",
        "3c 4c 5c 6c",
        "2c 3c 4c 5c 6c",
    };
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(Short(options[i]), expected[i]) << "option " << i;
}

// The advisor ranks holds on bare numbers; it must agree with ranking each
// option hand the plain way.
TEST(BestHolds, AgreesWithRankingEveryOptionHand) {
    // A fixed seed gives the same deals on every run, so a failure can be repeated.
    MyExtentions::ThreadSafeRandom::Seed(77);
    Deck deck(false);
    for (int deal = 0; deal < 20000; ++deal) {
        deck.Initilize();
        deck.Shuffle();
        const Hand dealt = deck.PullXTopCards(5, true);
        std::vector<Entry> plain;
        // Ranks are multiples of ten up to 360, so rank / 10 needs the slots 0 to 36.
        std::vector<bool> seen(37);
        for (const Hand& option : dealt.GetAllDrawOptionalHands()) {
            const int rank = static_cast<int>(option.GetHandRankBeforeDraw());
            if (!seen[static_cast<std::size_t>(rank / 10)]) {
                seen[static_cast<std::size_t>(rank / 10)] = true;
                // Rank 360 is written as an empty hold whichever option reached it first, as in
                // the tables above.
                plain.push_back({rank, rank == 360 ? "" : Short(option)});
            }
        }
        // Options arrive by size, not by rank. No rank occurs twice here, so the sorted order is
        // unambiguous.
        std::sort(plain.begin(), plain.end(), [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
        ASSERT_EQ(Advice(dealt), plain) << dealt.ToString();
    }
}
