#include "table/TableSounds.h"

engine::AudioClipPtr TableSounds::CardFlip() {
    static const auto clip = engine::MakeClip("card_flip", 1800.0f, 600.0f, 0.06f, engine::Waveform::Noise, 0.35f);
    return clip;
}

engine::AudioClipPtr TableSounds::Beep() {
    static const auto clip = engine::MakeClip("beep", 880.0f, 1320.0f, 0.22f, engine::Waveform::Sine, 0.45f);
    return clip;
}

engine::AudioClipPtr TableSounds::CoinsDrop() {
    static const auto clip = engine::MakeClip("coins_drop", 2600.0f, 3400.0f, 0.45f, engine::Waveform::Triangle, 0.45f);
    return clip;
}
