#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill, Ctrl+C) ask the game
// to quit cleanly: the frame loop or the script ends after the current frame,
// and the store is flushed on the way out as at any quit.

namespace engine {

class QuitSignal {
public:
    // Installs the handlers; before the window opens, so that it keeps them.
    static void Install();
    // The signal received since Install, or 0.
    static int Received();
    // "SIGTERM", "SIGINT", "SIGHUP" or "a signal".
    static const char* Name(int signal);
};

}  // namespace engine
