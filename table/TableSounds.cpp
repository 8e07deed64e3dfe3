#include "table/TableSounds.h"

// WAVs made by scripts/gen_sounds.py; a tone stands in when a file cannot be played.
engine::AudioClipPtr TableSounds::CardFlip() {
    static const auto clip = engine::MakeFileClip("card_flip", "sounds/card_flip.wav", 900.0f);
    return clip;
}

engine::AudioClipPtr TableSounds::Beep() {
    static const auto clip = engine::MakeFileClip("beep", "sounds/beep.wav", 1320.0f);
    return clip;
}

engine::AudioClipPtr TableSounds::CoinsDrop() {
    static const auto clip = engine::MakeFileClip("coins_drop", "sounds/coins_drop.wav", 2600.0f);
    return clip;
}
