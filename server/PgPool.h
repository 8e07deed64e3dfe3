#pragma once
// A process's pool of PostgreSQL connections, opened lazily up to a limit, and
// the transactions run on them. A lost connection leaves the pool; the next
// lease opens a new one, so users recover from a database restart by themselves.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/PgConnection.h"

namespace server {

struct PostgresOptions {
    // A postgresql:// URL or key=value pairs; the rest (the password above all)
    // comes from libpq's environment: PGPASSWORD, PGPASSFILE, PGSERVICE, ...
    std::string Conninfo;
    // The schema that holds the tables; empty: the server's search_path.
    std::string Schema;
    int Connections = 8;
    // How the connections name themselves to the server (pg_stat_activity).
    std::string ApplicationName = "vantorel-server";
    // The longest one statement, opening a connection or waiting for a free one
    // may take; past it the call fails as unavailable (StorageError::Unavailable)
    // rather than hang while the database is down or stuck. Zero: no limit.
    std::chrono::milliseconds Timeout{5000};
    // The boards and the sessions this process has seen kept in its memory,
    // with a connection that LISTENs for every process's changes to them.
    bool MemoryBoards = true;
};

class PgPool {
public:
    explicit PgPool(PostgresOptions options);
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    const PostgresOptions& Options() const { return mOptions; }

    // One connection for the lease's life; waits for a free one at most Timeout.
    class Lease {
    public:
        explicit Lease(PgPool& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgConnection& Conn() { return *mConn; }

    private:
        void Release();
        PgPool& mPool;
        std::unique_ptr<PgConnection> mConn;
    };

    template <class Work>
    auto WithConnection(Work&& work) {
        Lease lease(*this);
        return work(lease.Conn());
    }

    // One transaction, tried again on a deadlock or serialisation failure.
    template <class Work>
    auto Transaction(const char* begin, Work&& work) {
        for (int attempt = 1;; ++attempt) {
            Lease lease(*this);
            PgConnection& db = lease.Conn();
            try {
                db.Exec(begin);
                auto result = work(db);
                db.Exec("COMMIT");
                return result;
            } catch (const PgError& e) {
                if (db.Healthy()) {
                    try {
                        db.Exec("ROLLBACK");
                    } catch (const PgError&) {}
                }
                if (!e.Retryable() || attempt >= 4) throw;
            }
        }
    }

    // For the metrics: leases that had to wait for a connection, the time they
    // waited, those that gave up, and the connections open now.
    struct Stats {
        std::uint64_t Waits = 0;
        double WaitSeconds = 0;
        std::uint64_t Timeouts = 0;
        int Open = 0;
        int Idle = 0;
    };
    Stats Figures();

private:
    PostgresOptions mOptions;
    std::mutex mMutex;
    Stats mStats;  // guarded by mMutex
    std::condition_variable mFree;
    std::vector<std::unique_ptr<PgConnection>> mIdle;
    int mOpen = 0;  // connections made, idle or leased
};

// Transactions' first statements.
inline constexpr const char* kPgWrite = "BEGIN";
inline constexpr const char* kPgSnapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

}  // namespace server
