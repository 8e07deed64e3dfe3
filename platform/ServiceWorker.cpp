/*
 * Tracks requests in flight in a map guarded by one mutex. Tokens count up from 1, so the map's
 * key order lets Names list the oldest first.
 */
#include "platform/ServiceWorker.h"

#include <map>
#include <mutex>

namespace engine {
namespace {
std::mutex gMutex;
std::map<std::uint64_t, std::string> gRequests;
std::uint64_t gNext = 1;
}  // namespace

std::uint64_t InFlight::Begin(std::string name) {
    std::lock_guard lock(gMutex);
    gRequests.emplace(gNext, std::move(name));
    return gNext++;
}

void InFlight::End(std::uint64_t token) {
    std::lock_guard lock(gMutex);
    gRequests.erase(token);
}

std::vector<std::string> InFlight::Names() {
    std::lock_guard lock(gMutex);
    std::vector<std::string> names;
    for (const auto& [token, name] : gRequests) names.push_back(name);
    return names;
}

void InFlight::ResetForTests() {
    std::lock_guard lock(gMutex);
    // gNext keeps counting, so a late End with an old token cannot remove a request begun after
    // the reset.
    gRequests.clear();
}

}  // namespace engine
