#pragma once
// The made hand a hold already is (a pair or better), named beside the
// strategy list's rank: the list names a pat two pair "Garbage", since its
// patterns are tied to the number of cards held.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cardlogic/HandRank.h"

class Hand;

// The made hand of held card numbers (2..14; suits are not needed for the
// ranks found here): four of a kind, full house, three of a kind, two pairs,
// a high or a low pair; nullopt for none. Five-card straights and flushes are
// ranks of the list itself.
std::optional<HandRank> MadeHandOf(std::span<const int> numbers);
std::optional<HandRank> MadeHandOf(const Hand& held);

// "Garbage, holds Two Pairs" when the hold is a made hand that the list's rank
// does not name; the list's name alone otherwise.
std::string HeldRankText(HandRank listRank, std::optional<HandRank> made);

// The positions (bit p for card p) of the cards that make a paying final hand of
// five: all five for a straight, flush or full house and better; the four, three
// or paired cards for the others; 0 when the hand does not pay.
std::uint8_t PayingCards(const Hand& finalHand);
