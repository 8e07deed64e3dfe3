#pragma once
// Sounds: clips are synthesized tones (a sweep from one pitch to another with a
// decay), played by the installed audio output (the window's SDL audio; the
// headless driver records them).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Noise };

struct AudioClip {
    std::string name;
    std::string path;             // a WAV file in the assets folder; empty: synthesized from the fields below
    float frequency = 440.0f;     // Hz at the start
    float endFrequency = 440.0f;  // Hz at the end
    float duration = 0.15f;       // seconds
    float volume = 0.5f;          // 0..1
    Waveform waveform = Waveform::Sine;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr MakeClip(std::string name, float frequency, float endFrequency, float duration,
                             Waveform waveform = Waveform::Sine, float volume = 0.5f) {
    return std::make_shared<const AudioClip>(
        AudioClip{std::move(name), {}, frequency, endFrequency, duration, volume, waveform});
}

// A clip read from the assets folder (e.g. "sounds/beep.wav"), with a synthesized
// fallback when the file cannot be played.
inline AudioClipPtr MakeFileClip(std::string name, std::string path, float fallbackFrequency = 660.0f) {
    return std::make_shared<const AudioClip>(
        AudioClip{std::move(name), std::move(path), fallbackFrequency, fallbackFrequency, 0.12f, 0.5f, Waveform::Sine});
}

class Audio {
public:
    using Output = std::function<void(const AudioClip&, float volume)>;
    static void SetOutput(Output output);
    // Plays a clip once, mixed over whatever plays.
    static void PlayOneShot(const AudioClip& clip, float volume = 1.0f);
    // Names of the clips played since the last Reset (tests and scripts).
    static std::vector<std::string> Played();
    static void Reset();  // clears the record, keeps the output
};

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    bool mute = false;

    void Play();
};

}  // namespace engine
