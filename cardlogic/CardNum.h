#pragma once

// Card numbers. The ace is always stored high (14); ace-low runs are the
// hand analysis' business, not the card's.
enum class CardNum : int {
    Two = 2,
    Three = 3,
    Four = 4,
    Five = 5,
    Six = 6,
    Seven = 7,
    Eight = 8,
    Nine = 9,
    Ten = 10,
    Jack = 11,
    Queen = 12,
    King = 13,
    Ace = 14,
    Joker = 100,
};
