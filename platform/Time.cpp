/*
 * Holds the process-wide game clock, which Advance moves once per call and the getters read.
 */
#include "platform/Time.h"

namespace engine {
namespace {
float gDelta = 0;
double gTime = 0;
long long gFrames = 0;
}  // namespace

float Time::DeltaTime() { return gDelta; }
double Time::GameTime() { return gTime; }
long long Time::FrameCount() { return gFrames; }

void Time::Advance(double deltaSeconds) {
    // A negative step counts as zero, so the clock does not run backwards, yet the frame is still
    // counted.
    if (deltaSeconds < 0) deltaSeconds = 0;
    gDelta = static_cast<float>(deltaSeconds);
    gTime += deltaSeconds;
    ++gFrames;
}

void Time::Reset() {
    gDelta = 0;
    gTime = 0;
    gFrames = 0;
}

}  // namespace engine
