#pragma once
// Results of services (backend, cloud, store, social) may be produced on worker
// threads; they are posted here and run on the main thread at the start of a
// frame, so the game's code sees everything on one thread.

#include <functional>

namespace engine {

class MainThread {
public:
    // Thread-safe.
    static void Post(std::function<void()> work);
    // Main thread only. Runs the work posted before the call, in order; work posted
    // while draining runs at the next drain. Returns how many items ran.
    static int Drain();
    // Number of items waiting (thread-safe).
    static int Pending();
    // Drops everything queued (tests and scripts start from a clean process state).
    static void Reset();
};

}  // namespace engine
