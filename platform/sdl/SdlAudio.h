#pragma once
// One-shot sounds through SDL audio: clips are WAV files from the assets folder
// (converted once to the device format, all of them on a thread of their own
// when the device opens) or tones synthesized from their fields, mixed over
// each other. Without an audio device it stays silent.

#include <SDL.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioSource.h"

namespace engine {

class SdlAudio {
public:
    explicit SdlAudio(std::filesystem::path assets);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Until the device opens, sounds played wait for it (the first few); Close
    // drops them and plays nothing more.
    bool Open(std::string& error);
    void Close();
    void Play(const AudioClip& clip, float volume);
    std::size_t Sounding();  // sounds being mixed now

    // The samples (mono float at `rate`) a clip sounds as; synthesized clips only.
    static std::vector<float> Synthesize(const AudioClip& clip, int rate);

private:
    static void Callback(void* self, Uint8* stream, int len);
    const std::vector<float>* Samples(const AudioClip& clip);
    void LoadAll(int rate);
    static std::vector<float> FromFile(const std::filesystem::path& file, int rate);

    struct Voice {
        const std::vector<float>* samples;
        size_t at;
        float volume;
    };
    std::filesystem::path mAssets;
    SDL_AudioDeviceID mDevice = 0;
    bool mClosed = false;
    std::vector<std::pair<AudioClip, float>> mWaiting;  // played before the device opened
    int mRate = 44100;
    std::mutex mMutex;  // guards mVoices (the callback runs on SDL's thread) and mCache (the loader's)
    std::vector<Voice> mVoices;
    std::map<std::string, std::vector<float>> mCache;  // entries never move or go
    std::thread mLoader;  // last: it may use everything above
};

}  // namespace engine
