#include "server/PgPool.h"

#include <algorithm>

#include "server/NoWaiting.h"

namespace server {

PgPool::PgPool(PostgresOptions options) : mOptions(std::move(options)) {
    mOptions.Connections = std::max(1, mOptions.Connections);
}

PgPool::~PgPool() = default;

PgPool::Lease::Lease(PgPool& pool) : mPool(pool) {
    NoWaiting::Check();
    std::unique_lock lock(mPool.mMutex);
    const auto free = [&] { return !mPool.mIdle.empty() || mPool.mOpen < mPool.mOptions.Connections; };
    const auto limit = mPool.mOptions.Timeout;
    if (!free()) {
        const auto started = std::chrono::steady_clock::now();
        ++mPool.mStats.Waits;
        const bool came = limit.count() <= 0 ? (mPool.mFree.wait(lock, free), true)
                                             : mPool.mFree.wait_for(lock, limit, free);
        mPool.mStats.WaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!came) {
            ++mPool.mStats.Timeouts;
            throw StorageError("no PostgreSQL connection came free within " + std::to_string(limit.count()) + " ms",
                               true);
        }
    }
    if (!mPool.mIdle.empty()) {
        mConn = std::move(mPool.mIdle.back());
        mPool.mIdle.pop_back();
        return;
    }
    ++mPool.mOpen;
    lock.unlock();
    try {
        mConn = std::make_unique<PgConnection>(mPool.mOptions.Conninfo, mPool.mOptions.Schema,
                                               mPool.mOptions.ApplicationName, mPool.mOptions.Timeout);
    } catch (...) {
        Release();
        throw;
    }
}

PgPool::Lease::~Lease() { Release(); }

PgPool::Stats PgPool::Figures() {
    std::lock_guard lock(mMutex);
    Stats stats = mStats;
    stats.Open = mOpen;
    stats.Idle = static_cast<int>(mIdle.size());
    return stats;
}

void PgPool::Lease::Release() {
    {
        std::lock_guard lock(mPool.mMutex);
        // A lost connection is dropped; the next lease opens a new one. So is one left inside a transaction (work
        // that threw something other than a database error): closing it rolls the transaction back, where the
        // next lease would have committed its half with its own.
        if (mConn && mConn->Healthy() && mConn->OutsideTransaction())
            mPool.mIdle.push_back(std::move(mConn));
        else
            --mPool.mOpen;
        mConn.reset();
    }
    mPool.mFree.notify_one();
}

}  // namespace server
