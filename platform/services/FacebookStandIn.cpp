/*
 * Answers Facebook calls without contacting any service. Each asynchronous call posts a fixed
 * outcome to the main thread, so a callback does not run inside the call that supplied it, and a
 * call without a callback has nothing to do.
 */
#include "platform/services/FacebookStandIn.h"

#include "platform/MainThread.h"

namespace engine {

void FacebookStandIn::Init(std::function<void()> onInitComplete) {
    // Set before the callback is posted, so IsInitialized is already true when it runs, and also
    // when no callback was given.
    mInitialized = true;
    if (onInitComplete) MainThread::Post(std::move(onInitComplete));
}

void FacebookStandIn::LogInWithReadPermissions(const std::vector<std::string>&,
                                               std::function<void(const FacebookLoginResult&)> onDone) {
    if (!onDone) return;
    MainThread::Post([onDone = std::move(onDone)] {
        FacebookLoginResult result;
        // Reported as a cancellation with no error text, unlike queries and shares, which fill in
        // Error.
        result.Cancelled = true;
        onDone(result);
    });
}

void FacebookStandIn::API(const std::string&, HttpMethod, std::function<void(const FacebookGraphResult&)> onDone) {
    if (!onDone) return;
    MainThread::Post([onDone = std::move(onDone)] {
        FacebookGraphResult result;
        result.Error = kNotAvailable;
        onDone(result);
    });
}

void FacebookStandIn::ShareLink(const std::string&, const std::string&, const std::string&, const std::string&,
                                std::function<void(const FacebookShareResult&)> onDone) {
    if (!onDone) return;
    MainThread::Post([onDone = std::move(onDone)] {
        FacebookShareResult result;
        result.Error = kNotAvailable;
        onDone(result);
    });
}

}  // namespace engine
