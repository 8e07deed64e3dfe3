#pragma once
// Named points in the game's saving where a test may stop the process dead, to
// show that what is on disk agrees after a kill at that very point. Armed only
// by the environment (VANTOREL_KILL_AT=NAME); otherwise a point does nothing.

namespace engine {

class FaultPoint {
public:
    // Kills the process with SIGKILL when the point named is armed.
    static void Reach(const char* name);
};

}  // namespace engine
