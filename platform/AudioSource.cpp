/*
 * Passes one-shot sounds to a replaceable output and keeps a capped list of their names, both
 * guarded by one mutex.
 */
#include "platform/AudioSource.h"

#include <mutex>

namespace engine {
namespace {
std::mutex gMutex;
Audio::Output gOutput;
std::vector<std::string> gPlayed;
constexpr size_t kMaxRecord = 10000;
}  // namespace

void Audio::SetOutput(Output output) {
    std::lock_guard lock(gMutex);
    gOutput = std::move(output);
}

void Audio::PlayOneShot(const AudioClip& clip, float volume) {
    // The output is copied under the lock but called after its release, so it may itself call
    // Audio without deadlocking.
    Output out;
    {
        std::lock_guard lock(gMutex);
        if (gPlayed.size() < kMaxRecord) gPlayed.push_back(clip.name);
        out = gOutput;
    }
    if (out) out(clip, volume);
}

std::vector<std::string> Audio::Played() {
    std::lock_guard lock(gMutex);
    return gPlayed;
}

void Audio::Reset() {
    std::lock_guard lock(gMutex);
    gPlayed.clear();
}

void AudioSource::Play() {
    if (clip && !mute) Audio::PlayOneShot(*clip, volume);
}

}  // namespace engine
