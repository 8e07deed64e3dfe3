/*
 * Plays short clips by mixing them into one mono float stream. Play looks a clip up through
 * Samples, which reads or synthesizes it at the device's rate and caches it, then adds a voice
 * that Callback mixes in on SDL's audio thread. Open starts a loader thread that fills the same
 * cache ahead of time. mMutex guards the cache and the voices among these threads. Voices point
 * into the cache, so its entries must neither move nor go away while one sounds.
 */
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/Log.h"

namespace engine {

SdlAudio::SdlAudio(std::filesystem::path assets) : mAssets(std::move(assets)) {}

SdlAudio::~SdlAudio() {
    // The loader uses members of this object, so it must end first; this waits until it has gone
    // through the assets.
    if (mLoader.joinable()) mLoader.join();
    if (mDevice) SDL_CloseAudioDevice(mDevice);
}

bool SdlAudio::Open(std::string& error) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // Only the rate may differ from what was asked. SDL converts the rest, so Callback can count
    // on mono floats.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!mDevice) {
        error = SDL_GetError();
        return false;
    }
    // Needed before the Play calls below, which make their samples at this rate.
    mRate = have.freq;
    // SDL opens devices paused; without this the callback would not run.
    SDL_PauseAudioDevice(mDevice, 0);
    for (const auto& [clip, volume] : std::exchange(mWaiting, {})) Play(clip, volume);
    // Every WAV file of the assets is read and converted on a thread of its own
    // now, so that no frame does it at a clip's first sound.
    if (!mLoader.joinable()) mLoader = std::thread([this, rate = mRate] { LoadAll(rate); });
    return true;
}

void SdlAudio::LoadAll(int rate) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(mAssets, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".wav") continue;
        // Must match the key Samples builds from clip.path: the path below the assets folder with
        // forward slashes, such as "file:sounds/deal.wav".
        const std::string key = "file:" + it->path().lexically_relative(mAssets).generic_string();
        {
            std::lock_guard lock(mMutex);
            if (mCache.contains(key)) continue;
        }
        // Read without the lock, so a slow file holds up neither the callback nor Play.
        std::vector<float> samples = FromFile(it->path(), rate);
        if (samples.empty()) continue;  // told when it is played
        std::lock_guard lock(mMutex);
        // If Samples stored the same clip meanwhile, that entry stays, since a voice may already
        // point to it.
        mCache.try_emplace(key, std::move(samples));
    }
}

std::size_t SdlAudio::Sounding() {
    std::lock_guard lock(mMutex);
    return mVoices.size();
}

void SdlAudio::Close() {
    // Closed before the lock is taken: SDL waits for a running callback, and that callback needs
    // mMutex, so holding it here could deadlock.
    if (mDevice) SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    mClosed = true;
    mWaiting.clear();
    std::lock_guard lock(mMutex);
    mVoices.clear();
}

void SdlAudio::Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudio*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t n = static_cast<size_t>(len) / sizeof(float);
    std::fill(out, out + n, 0.0f);
    std::lock_guard lock(self->mMutex);
    for (auto& v : self->mVoices) {
        // A voice gives what it has left. With 1024 samples a call, a clip of 3000 gives 1024,
        // 1024 and 952, and is then erased.
        const size_t count = std::min(n, v.samples->size() - v.at);
        for (size_t i = 0; i < count; ++i) out[i] += (*v.samples)[v.at + i] * v.volume;
        v.at += count;
    }
    std::erase_if(self->mVoices, [](const Voice& v) { return v.at >= v.samples->size(); });
    // Clamped after the sum, as voices add up: 0.8 and 0.7 make 1.5, which becomes 1.
    for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::vector<float> SdlAudio::Synthesize(const AudioClip& clip, int rate) {
    // Half a second at 44100 Hz gives 22050 samples. A zero or negative duration gives none, and
    // Play then adds no voice.
    const size_t count = static_cast<size_t>(std::clamp(clip.duration, 0.0f, 5.0f) * static_cast<float>(rate));
    std::vector<float> out(count);
    // The fixed seed gives the same noise each time.
    std::minstd_rand noise(12345);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const double f = clip.frequency + (clip.endFrequency - clip.frequency) * t;
        // The phase, in cycles, is summed step by step so that the wave stays continuous while the
        // frequency slides.
        phase += f / rate;
        const double p = phase - std::floor(phase);
        float s = 0;
        switch (clip.waveform) {
            case Waveform::Sine: s = static_cast<float>(std::sin(2 * 3.14159265358979 * p)); break;
            case Waveform::Square: s = p < 0.5 ? 0.6f : -0.6f; break;
            case Waveform::Triangle: s = static_cast<float>(4 * std::fabs(p - 0.5) - 1); break;
            case Waveform::Noise: s = static_cast<float>(noise() % 2001) / 1000.0f - 1.0f; break;
        }
        // Rises over the first 5 ms, about 220 samples at 44100 Hz, so the tone does not start
        // with a click. The decay falls as a square: a quarter is left halfway through.
        const float attack = std::min(1.0f, static_cast<float>(i) / (0.005f * static_cast<float>(rate)));
        const float decay = std::pow(1.0f - t, 2.0f);
        out[i] = s * attack * decay * clip.volume;
    }
    return out;
}

std::vector<float> SdlAudio::FromFile(const std::filesystem::path& file, int rate) {
    std::vector<float> samples;
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return samples;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, rate) >= 0) {
        // SDL converts in place, so the buffer needs room for the largest intermediate result, len
        // * len_mult.
        std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::copy(buf, buf + len, work.begin());
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
            const auto* f = reinterpret_cast<const float*>(work.data());
            samples.assign(f, f + static_cast<size_t>(bytes) / sizeof(float));
        }
    }
    SDL_FreeWAV(buf);
    return samples;
}

const std::vector<float>* SdlAudio::Samples(const AudioClip& clip) {
    // The prefixes keep names and paths apart. Synthesized clips are told apart by name alone: a
    // second one with the same name gets the first one's samples.
    const std::string key = clip.path.empty() ? "synth:" + clip.name : "file:" + clip.path;
    {
        std::lock_guard lock(mMutex);
        if (auto it = mCache.find(key); it != mCache.end()) return &it->second;
    }
    std::vector<float> samples;
    if (!clip.path.empty()) {
        samples = FromFile(mAssets / clip.path, mRate);
        if (samples.empty()) Log::Warning("Window: cannot play " + clip.path + "; using a tone");
    }
    if (samples.empty()) samples = Synthesize(clip, mRate);
    std::lock_guard lock(mMutex);
    return &mCache.try_emplace(key, std::move(samples)).first->second;
}

void SdlAudio::Play(const AudioClip& clip, float volume) {
    constexpr std::size_t kMaxWaiting = 8;
    if (!mDevice) {
        // Before Open the first eight sounds are kept for it to play; further ones are dropped, as
        // are all sounds after Close.
        if (!mClosed && mWaiting.size() < kMaxWaiting) mWaiting.emplace_back(clip, volume);
        return;
    }
    const std::vector<float>* samples = Samples(clip);
    if (samples->empty()) return;
    std::lock_guard lock(mMutex);
    // With 32 voices sounding, a new one is dropped. Each voice has its own position, so a clip
    // can overlap itself.
    if (mVoices.size() < 32) mVoices.push_back({samples, 0, std::clamp(volume, 0.0f, 1.0f)});
}

}  // namespace engine
