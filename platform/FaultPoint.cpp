/*
 * Ends the process with SIGKILL at one named point, read from the environment once, at the first
 * Reach.
 */
#include "platform/FaultPoint.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace engine {

void FaultPoint::Reach(const char* name) {
    static const char* armed = std::getenv("VANTOREL_KILL_AT");
    if (armed != nullptr && std::strcmp(armed, name) == 0) ::raise(SIGKILL);
}

}  // namespace engine
