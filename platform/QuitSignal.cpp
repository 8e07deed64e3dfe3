/*
 * Remembers the latest quit signal in a flag that the program polls through Received; the handler
 * does nothing else, since little may be called inside one.
 */
#include "platform/QuitSignal.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace engine {
namespace {
// The type a signal handler can write without the main code seeing a half-written value.
volatile std::sig_atomic_t gReceived = 0;

extern "C" void OnQuitSignal(int signal) { gReceived = signal; }
}  // namespace

void QuitSignal::Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int QuitSignal::Received() { return gReceived; }

const char* QuitSignal::Name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

}  // namespace engine
