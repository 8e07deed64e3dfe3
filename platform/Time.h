#pragma once
// Game time as the frame loop advances it. Read during a frame.

namespace engine {

class Time {
public:
    // Duration of the current frame, seconds of game time.
    static float DeltaTime();
    // Game time since the application started, seconds.
    static double GameTime();
    // The frame loop's step.
    static void Advance(double deltaSeconds);
    static void Reset();
};

}  // namespace engine
