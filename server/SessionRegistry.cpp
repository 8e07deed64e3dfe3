/*
 * Keeps sessions in three linked structures under one mutex: the entries by ticket, a list of
 * tickets by last use, and each player's tickets in order of opening. Open() adds to all three
 * after making room, Find() moves a ticket to the end of the use list, and removal goes through
 * Erase() so that they stay in agreement. The private helpers expect the caller to hold the lock.
 */
#include "server/SessionRegistry.h"

#include <algorithm>

#include "server/CryptoUtil.h"

namespace server {

SessionRegistry::SessionRegistry(SessionLimits limits, std::function<TimePoint()> now)
    : mLimits(limits), mNow(now ? std::move(now) : [] { return std::chrono::steady_clock::now(); }) {
    // Both limits are at least 1, or the loops in Open() would try to evict from an empty
    // registry.
    mLimits.PerPlayer = std::max<std::size_t>(mLimits.PerPlayer, 1);
    mLimits.Total = std::max<std::size_t>(mLimits.Total, 1);
}

// A limit of zero or less is switched off. Reaching a limit exactly already counts as expired.
bool SessionRegistry::Expired(const Entry& entry, TimePoint now) const {
    if (mLimits.IdleTimeout.count() > 0 && now - entry.LastUsed >= mLimits.IdleTimeout) return true;
    return mLimits.Lifetime.count() > 0 && now - entry.Opened >= mLimits.Lifetime;
}

void SessionRegistry::Erase(std::unordered_map<std::string, Entry>::iterator it) {
    auto player = mByPlayer.find(it->second.Owner.PlayerRow);
    if (player != mByPlayer.end()) {
        std::erase(player->second, it->first);  // at most PerPlayer entries
        if (player->second.empty()) mByPlayer.erase(player);
    }
    // The entry goes last: its key and its place in the use list are still needed for the other
    // two removals.
    mByUse.erase(it->second.UseOrder);
    mSessions.erase(it);
}

void SessionRegistry::DropExpired(TimePoint now) {
    // The front was used longest ago; a session there that is still within its
    // idle time leaves the rest for later (each is checked again when found).
    while (!mByUse.empty()) {
        auto it = mSessions.find(mByUse.front());
        if (it == mSessions.end() || !Expired(it->second, now)) break;
        Erase(it);
    }
}

std::string SessionRegistry::Open(const SessionOwner& owner) {
    std::string ticket = CryptoUtil::RandomHex(32);
    if (ticket.empty()) return {};
    std::lock_guard lock(mMutex);
    const TimePoint now = mNow();
    DropExpired(now);
    if (auto player = mByPlayer.find(owner.PlayerRow); player != mByPlayer.end()) {
        // Makes room by opening order, not by use: at a limit of 3, a fourth login ends the
        // player's first session even if it was used a moment ago.
        while (player->second.size() >= mLimits.PerPlayer) {
            auto oldest = mSessions.find(player->second.front());
            if (oldest == mSessions.end()) {
                player->second.pop_front();
                continue;
            }
            Erase(oldest);
            // Erase() drops the player's queue once it is empty, as happens with a limit of 1, so
            // the old iterator may be invalid.
            player = mByPlayer.find(owner.PlayerRow);
            if (player == mByPlayer.end()) break;
        }
    }
    while (mSessions.size() >= mLimits.Total) Erase(mSessions.find(mByUse.front()));
    // Added to the list first, so that the entry can store the position of its own node.
    mByUse.push_back(ticket);
    mSessions[ticket] = Entry{owner, now, now, std::prev(mByUse.end())};
    mByPlayer[owner.PlayerRow].push_back(ticket);
    return ticket;
}

std::optional<SessionOwner> SessionRegistry::Find(const std::string& ticket) {
    std::lock_guard lock(mMutex);
    auto it = mSessions.find(ticket);
    if (it == mSessions.end()) return std::nullopt;
    const TimePoint now = mNow();
    if (Expired(it->second, now)) {
        Erase(it);
        return std::nullopt;
    }
    it->second.LastUsed = now;
    // Moves the node without copying it, so the stored UseOrder stays valid.
    mByUse.splice(mByUse.end(), mByUse, it->second.UseOrder);
    return it->second.Owner;
}

void SessionRegistry::Close(const std::string& ticket) {
    std::lock_guard lock(mMutex);
    if (auto it = mSessions.find(ticket); it != mSessions.end()) Erase(it);
}

std::size_t SessionRegistry::CloseAllOf(std::int64_t playerRow) {
    std::lock_guard lock(mMutex);
    auto player = mByPlayer.find(playerRow);
    if (player == mByPlayer.end()) return 0;
    // A copy, because Erase() shrinks the player's queue and finally removes it during the loop.
    const std::deque<std::string> tickets = player->second;
    for (const auto& ticket : tickets)
        if (auto it = mSessions.find(ticket); it != mSessions.end()) Erase(it);
    mByPlayer.erase(playerRow);
    return tickets.size();
}

// Includes sessions that have run out but that neither Open() nor Find() has removed yet;
// CountOf() does the same.
std::size_t SessionRegistry::Count() const {
    std::lock_guard lock(mMutex);
    return mSessions.size();
}

std::size_t SessionRegistry::CountOf(std::int64_t playerRow) const {
    std::lock_guard lock(mMutex);
    auto player = mByPlayer.find(playerRow);
    return player == mByPlayer.end() ? 0 : player->second.size();
}

}  // namespace server
