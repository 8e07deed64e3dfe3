#pragma once

// Suits: clubs, diamonds, hearts, spades. The one-letter names are also the
// text written by Hand::ToString.
enum class CardColor : int {
    C = 1,
    D = 2,
    H = 3,
    S = 4,
};
