#pragma once
// Where the live sessions of logged-in players are kept: in the process's memory
// (SessionRegistry) for a storage that serves one process, or in a database that
// every server process shares, so a ticket from one is honoured by all.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct SessionOwner {
    std::int64_t PlayerRow = 0;
    std::string PlayerId;
};

struct SessionLimits {
    // Zero: no idle limit / no lifetime limit.
    std::chrono::seconds IdleTimeout{0};
    std::chrono::seconds Lifetime{0};
    // A new login past this closes the player's oldest session.
    std::size_t PerPlayer = 8;
    // A new login past this closes the least recently used session (kept in
    // memory only: a database is bounded by the per-player cap and the expiries).
    std::size_t Total = 1'000'000;
};

class SessionStore {
public:
    virtual ~SessionStore() = default;
    // A new ticket for the player; empty when no random ticket could be made.
    virtual std::string Open(const SessionOwner& owner) = 0;
    // The owner of a live ticket (and the ticket's idle time starts again).
    virtual std::optional<SessionOwner> Find(const std::string& ticket) = 0;
    // Find when it can be answered from this process's memory without waiting;
    // nullopt when it cannot (Find then answers, also for an unknown ticket).
    virtual std::optional<SessionOwner> FindInMemory(const std::string& ticket) {
        (void)ticket;
        return std::nullopt;
    }
    virtual void Close(const std::string& ticket) = 0;
    // Ends every session of the player; answers how many there were.
    virtual std::size_t CloseAllOf(std::int64_t playerRow) = 0;
    virtual std::size_t CountOf(std::int64_t playerRow) const = 0;
};

}  // namespace server
