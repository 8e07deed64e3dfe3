#pragma once
// The live sessions of logged-in players, kept in memory: a random ticket per
// login that ends after an idle time, after a lifetime, on logout, or when the
// player or the whole registry holds too many. Every operation costs the same
// however many sessions are live: expired sessions leave from the front of a
// use-ordered list. Thread-safe.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/SessionStore.h"

namespace server {

class SessionRegistry : public SessionStore {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    SessionRegistry(SessionLimits limits, std::function<TimePoint()> now);

    // A new ticket for the player; empty when no random ticket could be made.
    std::string Open(const SessionOwner& owner) override;
    // The owner of a live ticket (and the ticket's idle time starts again).
    std::optional<SessionOwner> Find(const std::string& ticket) override;
    std::optional<SessionOwner> FindInMemory(const std::string& ticket) override { return Find(ticket); }
    void Close(const std::string& ticket) override;
    // Ends every session of the player; answers how many there were.
    std::size_t CloseAllOf(std::int64_t playerRow) override;
    std::size_t Count() const;
    std::size_t CountOf(std::int64_t playerRow) const override;

private:
    struct Entry {
        SessionOwner Owner;
        TimePoint Opened;
        TimePoint LastUsed;
        std::list<std::string>::iterator UseOrder;
    };
    bool Expired(const Entry& entry, TimePoint now) const;
    void Erase(std::unordered_map<std::string, Entry>::iterator it);
    void DropExpired(TimePoint now);

    SessionLimits mLimits;
    std::function<TimePoint()> mNow;
    mutable std::mutex mMutex;
    std::unordered_map<std::string, Entry> mSessions;
    std::list<std::string> mByUse;                                        // least recently used first
    std::unordered_map<std::int64_t, std::deque<std::string>> mByPlayer;  // oldest first, at most PerPlayer
};

}  // namespace server
