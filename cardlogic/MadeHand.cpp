/*
 * Finds pairs, trips and quads by counting how often each number occurs, and uses that in two
 * ways. MadeHandOf names the made hand of a hold, which HeldRankText sets beside the list's rank,
 * while PayingCards marks the positions that earn the pay of a final hand.
 */
#include "cardlogic/MadeHand.h"

#include <array>
#include <vector>

#include "cardlogic/Hand.h"

std::optional<HandRank> MadeHandOf(std::span<const int> numbers) {
    // Indexed by the card number itself, so slots 0 and 1 stay empty; numbers outside 2..14 are
    // skipped.
    std::array<int, 15> count{};
    for (int n : numbers)
        if (n >= 2 && n <= 14) ++count[static_cast<std::size_t>(n)];
    int pairs = 0, highPairs = 0, trips = 0, quads = 0;
    for (int n = 2; n <= 14; ++n) {
        const int c = count[static_cast<std::size_t>(n)];
        if (c >= 4)
            ++quads;
        else if (c == 3)
            ++trips;
        else if (c == 2) {
            ++pairs;
            if (n > 10) ++highPairs;
        }
    }
    // Best first, since each test relies on the ones before having failed: 10 10 10 4 4 has one
    // trip and one pair, and must be caught as a full house before the plain three of a kind.
    if (quads > 0) return HandRank::FourOfAKind;
    if (trips > 0 && pairs > 0) return HandRank::FullHouse;
    if (trips > 0) return HandRank::ThreeOfAKind;
    if (pairs >= 2) return HandRank::TwoPairs;
    if (highPairs > 0) return HandRank::HighPair;
    if (pairs > 0) return HandRank::LowPair;
    return std::nullopt;
}

std::optional<HandRank> MadeHandOf(const Hand& held) {
    std::vector<int> numbers;
    for (const CardRef& card : held) numbers.push_back(card->Num());
    return MadeHandOf(numbers);
}

std::string HeldRankText(HandRank listRank, std::optional<HandRank> made) {
    std::string text = Hand::GetRankNameText(listRank);
    if (made && *made != listRank) text += ", holds " + Hand::GetRankNameText(*made);
    return text;
}

std::uint8_t PayingCards(const Hand& finalHand) {
    if (finalHand.Count() != 5) return 0;
    const HandRank rank = finalHand.GetHandRankAfterDraw();
    switch (rank) {
        case HandRank::RoyalStraightFlush:
        case HandRank::StraightFlush:
        case HandRank::FullHouse:
        case HandRank::Flush:
        case HandRank::Straight: return 31;
        case HandRank::FourOfAKind:
        case HandRank::ThreeOfAKind:
        case HandRank::TwoPairs:
        case HandRank::HighPair: break;
        default: return 0;
    }
    // Counted by number, then mapped back to positions: K 9 5 9 K is two pairs, every card but
    // position 2 repeats, and the mask is 1 + 2 + 8 + 16 = 27.
    std::array<int, 15> count{};
    for (const CardRef& card : finalHand) ++count[static_cast<std::size_t>(card->Num())];
    std::uint8_t mask = 0;
    for (int p = 0; p < 5; ++p) {
        const int n = finalHand.At(p)->Num();
        const int c = count[static_cast<std::size_t>(n)];
        // A high pair pays on its own pair only; the other ranks on every repeated number.
        const bool counts = rank == HandRank::HighPair ? (c == 2 && n > 10) : c >= 2;
        if (counts) mask |= static_cast<std::uint8_t>(1U << p);
    }
    return mask;
}
