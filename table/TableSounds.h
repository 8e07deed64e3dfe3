/*
 * Hands out the table's clips, each made on first use and then shared.
 */
#pragma once
// The three table sounds.

#include "platform/AudioSource.h"

class TableSounds {
public:
    static engine::AudioClipPtr CardFlip();
    static engine::AudioClipPtr Beep();
    static engine::AudioClipPtr CoinsDrop();
};
