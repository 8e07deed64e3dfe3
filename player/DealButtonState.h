#pragma once

#include <cstdint>

// Which of the table's two waits the game is in.
enum class DealButtonState : std::int32_t {
    Deal = 0,  // waiting for a new deal
    Draw = 1,  // a hand is dealt, waiting for the draw
};
