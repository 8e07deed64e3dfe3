#include "server/SessionRegistry.h"

#include "server/CryptoUtil.h"

namespace server {

SessionRegistry::SessionRegistry(std::chrono::seconds idleTimeout, std::function<TimePoint()> now)
    : mIdleTimeout(idleTimeout), mNow(now ? std::move(now) : [] { return std::chrono::steady_clock::now(); }) {}

bool SessionRegistry::Expired(const Entry& entry, TimePoint now) const {
    return mIdleTimeout.count() > 0 && now - entry.LastUsed >= mIdleTimeout;
}

void SessionRegistry::DropExpired(TimePoint now) {
    std::erase_if(mSessions, [&](const auto& item) { return Expired(item.second, now); });
}

std::string SessionRegistry::Open(const SessionOwner& owner) {
    const TimePoint now = mNow();
    DropExpired(now);
    std::string ticket = CryptoUtil::RandomHex(32);
    if (ticket.empty()) return {};
    mSessions[ticket] = Entry{owner, now};
    return ticket;
}

std::optional<SessionOwner> SessionRegistry::Find(const std::string& ticket) {
    auto it = mSessions.find(ticket);
    if (it == mSessions.end()) return std::nullopt;
    const TimePoint now = mNow();
    if (Expired(it->second, now)) {
        mSessions.erase(it);
        return std::nullopt;
    }
    it->second.LastUsed = now;
    return it->second.Owner;
}

void SessionRegistry::Close(const std::string& ticket) { mSessions.erase(ticket); }

}  // namespace server
