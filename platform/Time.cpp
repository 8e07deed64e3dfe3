/*
 * Keeps the current frame's step and the running total, both changed by Advance.
 */
#include "platform/Time.h"

namespace engine {
namespace {
float gDelta = 0;
double gTime = 0;
}  // namespace

float Time::DeltaTime() { return gDelta; }
double Time::GameTime() { return gTime; }

void Time::Advance(double deltaSeconds) {
    // A negative step counts as zero, so game time cannot run backwards.
    if (deltaSeconds < 0) deltaSeconds = 0;
    gDelta = static_cast<float>(deltaSeconds);
    gTime += deltaSeconds;
}

void Time::Reset() {
    gDelta = 0;
    gTime = 0;
}

}  // namespace engine
