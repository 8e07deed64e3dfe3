#pragma once
// The live sessions of logged-in players, kept in memory: a random ticket per
// login, ending after an idle time (or never).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

struct SessionOwner {
    std::int64_t PlayerRow = 0;
    std::string PlayerId;
};

class SessionRegistry {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    SessionRegistry(std::chrono::seconds idleTimeout, std::function<TimePoint()> now);

    // A new ticket for the player; empty when no random ticket could be made.
    std::string Open(const SessionOwner& owner);
    // The owner of a live ticket (and the ticket's idle time starts again).
    std::optional<SessionOwner> Find(const std::string& ticket);
    void Close(const std::string& ticket);
    std::size_t Count() const { return mSessions.size(); }

private:
    struct Entry {
        SessionOwner Owner;
        TimePoint LastUsed;
    };
    bool Expired(const Entry& entry, TimePoint now) const;
    void DropExpired(TimePoint now);

    std::chrono::seconds mIdleTimeout;
    std::function<TimePoint()> mNow;
    std::unordered_map<std::string, Entry> mSessions;
};

}  // namespace server
