/*
 * Carries statements to one PostgreSQL connection through libpq's non-blocking calls and turns
 * each failure into a PgError. A call fills PgParams, Run prepares the text on first use and sends
 * it by name, Finish waits with poll until the answers are in, and Check hands back a PgResult or
 * throws. The connection, its statement names and the timeout are shared state: Lost clears the
 * first two together, after which Healthy is false and further statements throw. Statements go one
 * at a time, since Finish must drain one answer before the next is sent.
 */
#include "server/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>

namespace server {
namespace {

// The quotes keep commas, braces, an empty text or the word NULL as plain content of the item; a"b
// becomes "a\"b".
std::string ArrayItem(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Without a result or its primary field the text comes from the connection, so callers must build
// it before PQfinish frees that.
std::string PrimaryMessage(const pg_result* result, pg_conn* conn) {
    if (result) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) return primary;
    }
    std::string message = conn ? PQerrorMessage(conn) : "no connection";
    // libpq's own texts (connection failures) end with a newline.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

// How much longer than the server's own statement timeout this side waits: the
// server's cancel normally comes first and keeps the connection usable.
constexpr std::chrono::milliseconds kAnswerMargin{1000};

}  // namespace

// Each adder appends to all three vectors, so one index describes one parameter.
PgParams& PgParams::Text(std::string_view text) {
    mValues.emplace_back(text);
    mFormats.push_back(0);
    mNull.push_back(false);
    return *this;
}
PgParams& PgParams::Int(std::int64_t value) { return Text(std::to_string(value)); }
// Format 1 marks the value as binary, so its length counts and zero bytes inside it survive.
PgParams& PgParams::Bytes(std::string_view bytes) {
    mValues.emplace_back(bytes);
    mFormats.push_back(1);
    mNull.push_back(false);
    return *this;
}
// The empty value only holds the place; Pointers turns the mark into the null pointer that libpq
// reads as SQL NULL.
PgParams& PgParams::Null() {
    mValues.emplace_back();
    mFormats.push_back(0);
    mNull.push_back(true);
    return *this;
}
// An empty list gives "{}", an array without items rather than NULL.
PgParams& PgParams::TextArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + ArrayItem(items[i]);
    return Text(out + "}");
}
PgParams& PgParams::IntArray(const std::vector<std::int64_t>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + std::to_string(items[i]);
    return Text(out + "}");
}
// The pointers borrow from mValues: the PgParams must stay alive and unchanged until the statement
// is sent.
std::vector<const char*> PgParams::Pointers() const {
    std::vector<const char*> out;
    for (std::size_t i = 0; i < mValues.size(); ++i) out.push_back(mNull[i] ? nullptr : mValues[i].c_str());
    return out;
}
std::vector<int> PgParams::Lengths() const {
    std::vector<int> out;
    for (const auto& v : mValues) out.push_back(static_cast<int>(v.size()));
    return out;
}
std::vector<int> PgParams::Formats() const { return mFormats; }

// A moved-from result holds null, which PQclear accepts.
PgResult::~PgResult() { PQclear(mResult); }
int PgResult::Rows() const { return PQntuples(mResult); }
bool PgResult::IsNull(int row, int column) const { return PQgetisnull(mResult, row, column) != 0; }
// A NULL column reads as an empty string; IsNull tells the two apart.
std::string PgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(mResult, row, column), static_cast<std::size_t>(PQgetlength(mResult, row, column)));
}
std::int64_t PgResult::Int(int row, int column) const {
    if (IsNull(row, column)) return 0;
    return std::strtoll(PQgetvalue(mResult, row, column), nullptr, 10);
}
// The server sends \x4142 for the bytes AB; libpq allocates the decoded copy, so it is freed with
// PQfreemem once copied.
std::string PgResult::Bytes(int row, int column) const {
    std::size_t length = 0;
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(mResult, row, column)), &length);
    if (!raw) throw PgError("out of memory reading a bytea value");
    std::string out(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return out;
}
// PQcmdTuples gives an empty string for statements that count no rows, which reads as 0.
std::int64_t PgResult::Changed() const { return std::strtoll(PQcmdTuples(mResult), nullptr, 10); }

// Needs an open transaction, or the lock ends with this statement. Two forms with the same hash
// merely wait for each other.
void PgLockNameSkeleton(PgConnection& db, const std::string& skeleton) {
    // Any fixed number: the key space of these locks.
    db.Run("SELECT pg_advisory_xact_lock(7243020, hashtext($1))", PgParams().Text(skeleton));
}

std::string PgQuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

PgConnection::PgConnection(const std::string& conninfo, const std::string& schema, const std::string& applicationName,
                           std::chrono::milliseconds timeout)
    : mConninfo(conninfo), mSchema(schema), mApplicationName(applicationName), mTimeout(timeout) {
    Open();
}

PgConnection::~PgConnection() { PQfinish(mConn); }

void PgConnection::Open() {
    PQfinish(mConn);
    mConn = nullptr;
    // Statement names belong to a server session, so a new connection starts with none.
    mPrepared.clear();
    // Defaults first: the URL and the environment override them. A database that
    // cannot be reached answers within seconds, and a dead peer is noticed (data
    // sent and not acknowledged within the answer's time ends the connection).
    const auto seconds = mTimeout.count() > 0 ? std::max<long long>(2, (mTimeout.count() + 999) / 1000) : 5;
    // Whole seconds, rounded up and at least 2: 5000 ms gives 5, 5001 gives 6, 500 gives 2; no
    // limit gives 5.
    const std::string connectTimeout = std::to_string(seconds);
    // With a limit of 5000 ms this is 6000, the same wait as in Finish; 0 leaves the system's
    // default.
    const std::string userTimeout = std::to_string(mTimeout.count() > 0 ? (mTimeout + kAnswerMargin).count() : 0);
    const char* keys[] = {"connect_timeout",     "tcp_user_timeout", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "application_name",
                          "client_encoding",     "dbname",           nullptr};
    // Read by hand because a keyword passed explicitly would win over libpq's own look at the
    // environment.
    const char* timeout = std::getenv("PGCONNECT_TIMEOUT");
    const char* values[] = {timeout ? timeout : connectTimeout.c_str(),
                            userTimeout.c_str(),
                            "30",
                            "10",
                            "3",
                            mApplicationName.c_str(),
                            "UTF8",
                            mConninfo.c_str(),
                            nullptr};
    // The 1 lets libpq expand dbname as a URL or key=value text; standing last, its settings
    // replace the defaults before it.
    mConn = PQconnectdbParams(keys, values, 1);
    if (!mConn || PQstatus(mConn) != CONNECTION_OK) {
        const std::string message = PrimaryMessage(nullptr, mConn);
        PQfinish(mConn);
        mConn = nullptr;
        throw PgError("cannot connect to the PostgreSQL database: " + message, "08001");
    }
    // Sending never blocks either: Finish() waits for the socket with the deadline.
    if (PQsetnonblocking(mConn, 1) != 0) {
        PQfinish(mConn);
        mConn = nullptr;
        throw PgError("cannot use the PostgreSQL connection without blocking", "08001");
    }
    // The server's notices (NOTICE: ...) are not for the program's output.
    PQsetNoticeProcessor(
        mConn, [](void*, const char*) {}, nullptr);
    // Every statement here is a short indexed one; compiling one (JIT, started by
    // the planner's estimate for the window's LATERAL limits) cost 2 s a call.
    Exec("SET jit = off");
    // Each statement is planned once per connection: their plans do not depend on
    // the values, and planning each call anew (the default for a LIMIT $n the
    // planner cannot size) took more time than running the statement. Such a
    // plan must not start parallel workers for a ten-row read.
    Exec("SET plan_cache_mode = force_generic_plan");
    Exec("SET max_parallel_workers_per_gather = 0");
    // In milliseconds; 0 switches the server's limit off, matching the unbounded wait on this
    // side.
    Exec(("SET statement_timeout = " + std::to_string(mTimeout.count())).c_str());
    if (!mSchema.empty()) {
        // An identifier cannot be a statement parameter, so the name is quoted into the text.
        const std::string quoted = PgQuoteIdentifier(mSchema);
        Exec(("CREATE SCHEMA IF NOT EXISTS " + quoted).c_str());
        Exec(("SET search_path TO " + quoted).c_str());
    }
}

// Reports the status libpq last saw and sends nothing, so a break not yet noticed still reads as
// healthy.
bool PgConnection::Healthy() const { return mConn && PQstatus(mConn) == CONNECTION_OK; }

bool PgConnection::OutsideTransaction() const { return mConn && PQtransactionStatus(mConn) == PQTRANS_IDLE; }

std::vector<std::string> PgConnection::Notifications(std::chrono::milliseconds wait) {
    if (!mConn) throw PgError("no connection to the PostgreSQL database", "08003");
    std::vector<std::string> out;
    const auto take = [&] {
        while (PGnotify* notice = PQnotifies(mConn)) {
            out.emplace_back(notice->extra ? notice->extra : "");
            PQfreemem(notice);
        }
    };
    // Notices may have come in with an earlier answer and sit in libpq's queue, where poll on the
    // socket would not see them.
    take();
    if (!out.empty()) return out;
    pollfd ready{PQsocket(mConn), POLLIN, 0};
    // A signal may end the wait early; the read below does not block, so the list can then be
    // empty before `wait` is over.
    if (poll(&ready, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR)
        Lost("waiting for the database's notices failed", "08006");
    if (PQconsumeInput(mConn) == 0 || PQstatus(mConn) != CONNECTION_OK)
        Lost("the connection that hears the database's notices was lost: " + PrimaryMessage(nullptr, mConn), "08006");
    take();
    return out;
}


PgResult PgConnection::Check(pg_result* result, const char* what) {
    // Owned from the start, so the result is freed on the throwing path too.
    PgResult owned(result);
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return owned;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // An error without an SQLSTATE on a broken connection gets 08006, so that PgError counts it as
    // unavailable.
    std::string code = state ? state : (Healthy() ? "" : "08006");
    throw PgError(std::string(what) + ": " + PrimaryMessage(result, mConn) + (code.empty() ? "" : " [" + code + "]"),
                  code);
}

// Ends the connection for good: nothing here reopens it, and PgPool drops it when the lease ends.
void PgConnection::Lost(const std::string& why, const char* state) {
    PQfinish(mConn);
    mConn = nullptr;
    mPrepared.clear();
    throw PgError(why, state);
}

PgResult PgConnection::Finish(const char* what) {
    const bool bounded = mTimeout.count() > 0;
    // One deadline covers sending and all the results; a 5000 ms timeout waits 6000 ms.
    const auto deadline = std::chrono::steady_clock::now() + mTimeout + kAnswerMargin;
    // Like PQexec: the first failure, else the last result.
    pg_result* kept = nullptr;
    for (;;) {
        for (;;) {
            const int flushed = PQflush(mConn);
            // Input is read even while sending, since a server blocked on its own output might
            // stop taking ours.
            if (flushed < 0 || PQconsumeInput(mConn) == 0) {
                PQclear(kept);
                Lost(std::string(what) + ": " + PrimaryMessage(nullptr, mConn), "08006");
            }
            // Everything is sent and a result is complete, so PQgetResult below does not block.
            if (flushed == 0 && !PQisBusy(mConn)) break;
            int wait = -1;
            if (bounded) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                // The late answer could still arrive and be taken for the next statement's, so the
                // connection is dropped rather than reused.
                if (left.count() <= 0) {
                    PQclear(kept);
                    Lost(std::string(what) + ": the PostgreSQL database did not answer within " +
                             std::to_string((mTimeout + kAnswerMargin).count()) + " ms",
                         "57014");
                }
                // The cast cuts 5.7 ms to 5; the extra one keeps poll from waking just before the
                // deadline.
                wait = static_cast<int>(left.count()) + 1;
            }
            // POLLOUT only while bytes are unsent: a writable socket would otherwise wake poll at
            // once, again and again.
            pollfd ready{PQsocket(mConn), static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0)), 0};
            if (poll(&ready, 1, wait) < 0 && errno != EINTR) {
                PQclear(kept);
                Lost(std::string(what) + ": waiting for the database failed", "08006");
            }
        }
        // Read until null even after a failure, as libpq accepts no new statement before that.
        pg_result* result = PQgetResult(mConn);
        if (!result) break;
        const auto keptStatus = kept ? PQresultStatus(kept) : PGRES_COMMAND_OK;
        if (keptStatus != PGRES_COMMAND_OK && keptStatus != PGRES_TUPLES_OK) {
            PQclear(result);
        } else {
            PQclear(kept);
            kept = result;
        }
    }
    return Check(kept, what);
}

void PgConnection::Exec(const char* sql) {
    if (!mConn) throw PgError("no connection to the PostgreSQL database", "08003");
    if (!PQsendQuery(mConn, sql)) Lost(std::string("a statement failed: ") + PrimaryMessage(nullptr, mConn), "08006");
    Finish("a statement failed");
}

PgResult PgConnection::Run(const char* sql, const PgParams& params) {
    if (!mConn) throw PgError("no connection to the PostgreSQL database", "08003");
    // The key is the pointer, not the text: equal SQL at another address is prepared again under
    // its own name.
    auto it = mPrepared.find(sql);
    if (it == mPrepared.end()) {
        // Entries are never removed singly, so the map's size gives an unused name: s0, s1 and so
        // on.
        std::string name = "s" + std::to_string(mPrepared.size());
        if (!PQsendPrepare(mConn, name.c_str(), sql, params.Count(), nullptr))
            Lost(std::string("a statement could not be prepared: ") + PrimaryMessage(nullptr, mConn), "08006");
        // A refused statement throws here, before the map records it, so a later call prepares it
        // anew.
        Finish("a statement could not be prepared");
        it = mPrepared.emplace(sql, std::move(name)).first;
    }
    const auto values = params.Pointers();
    const auto lengths = params.Lengths();
    const auto formats = params.Formats();
    // The final 0 asks for results in text form, which PgResult's Int and Bytes parse.
    if (!PQsendQueryPrepared(mConn, it->second.c_str(), params.Count(), values.data(), lengths.data(), formats.data(),
                             0))
        Lost(std::string("a statement failed: ") + PrimaryMessage(nullptr, mConn), "08006");
    return Finish("a statement failed");
}

PgConnection::Unbounded::Unbounded(PgConnection& db) : mDb(db), mSaved(db.mTimeout) {
    // Runs under the old limit and comes first: if it throws, mTimeout is unchanged. SET LOCAL
    // lasts until the transaction ends.
    db.Exec("SET LOCAL statement_timeout = 0");
    db.mTimeout = std::chrono::milliseconds(0);
}

// Only this side's limit returns here; the server's stays off until the transaction ends.
PgConnection::Unbounded::~Unbounded() { mDb.mTimeout = mSaved; }

}  // namespace server
