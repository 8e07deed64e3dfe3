#include "cardlogic/Card.h"

#include <cstdint>

Card::Card(int num, int color)
    : mNum(num),
      mColor(color),
      // Unsigned arithmetic: any integers are accepted, so the formula must not overflow.
      mCardOrder(static_cast<int>(static_cast<std::uint32_t>(num) * 4u + static_cast<std::uint32_t>(color) - 9u)) {}
