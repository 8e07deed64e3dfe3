#pragma once
// The requests of real services that have been made and whose answer has not yet
// reached the game on the main thread, by name: what a script's `settle` waits
// for. Thread-safe.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class InFlight {
public:
    // Starts a request; its answer's delivery ends it with the returned token.
    static std::uint64_t Begin(std::string name);
    static void End(std::uint64_t token);
    // The names of the requests still waiting, oldest first.
    static std::vector<std::string> Names();
    static void ResetForTests();
};

}  // namespace engine
