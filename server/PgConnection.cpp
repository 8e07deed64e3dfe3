#include "server/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace server {
namespace {

std::string ArrayItem(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string PrimaryMessage(const pg_result* result, pg_conn* conn) {
    if (result) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) return primary;
    }
    std::string message = conn ? PQerrorMessage(conn) : "no connection";
    // libpq's own texts (connection failures) end with a newline.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

}  // namespace

PgParams& PgParams::Text(std::string_view text) {
    mValues.emplace_back(text);
    mFormats.push_back(0);
    return *this;
}
PgParams& PgParams::Int(std::int64_t value) { return Text(std::to_string(value)); }
PgParams& PgParams::Bytes(std::string_view bytes) {
    mValues.emplace_back(bytes);
    mFormats.push_back(1);
    return *this;
}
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
std::vector<const char*> PgParams::Pointers() const {
    std::vector<const char*> out;
    for (const auto& v : mValues) out.push_back(v.c_str());
    return out;
}
std::vector<int> PgParams::Lengths() const {
    std::vector<int> out;
    for (const auto& v : mValues) out.push_back(static_cast<int>(v.size()));
    return out;
}
std::vector<int> PgParams::Formats() const { return mFormats; }

PgResult::~PgResult() { PQclear(mResult); }
int PgResult::Rows() const { return PQntuples(mResult); }
bool PgResult::IsNull(int row, int column) const { return PQgetisnull(mResult, row, column) != 0; }
std::string PgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(mResult, row, column), static_cast<std::size_t>(PQgetlength(mResult, row, column)));
}
std::int64_t PgResult::Int(int row, int column) const {
    if (IsNull(row, column)) return 0;
    return std::strtoll(PQgetvalue(mResult, row, column), nullptr, 10);
}
std::string PgResult::Bytes(int row, int column) const {
    std::size_t length = 0;
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(mResult, row, column)), &length);
    if (!raw) throw PgError("out of memory reading a bytea value");
    std::string out(reinterpret_cast<const char*>(raw), length);
    PQfreemem(raw);
    return out;
}
std::int64_t PgResult::Changed() const { return std::strtoll(PQcmdTuples(mResult), nullptr, 10); }

std::string PgQuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

PgConnection::PgConnection(const std::string& conninfo, const std::string& schema, const std::string& applicationName)
    : mConninfo(conninfo), mSchema(schema), mApplicationName(applicationName) {
    Open();
}

PgConnection::~PgConnection() { PQfinish(mConn); }

void PgConnection::Open() {
    PQfinish(mConn);
    mConn = nullptr;
    mPrepared.clear();
    // Defaults first: the URL and the environment override them. A database that
    // cannot be reached answers within seconds, and a dead peer is noticed.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "application_name",
                          "client_encoding",
                          "dbname",
                          nullptr};
    const char* timeout = std::getenv("PGCONNECT_TIMEOUT");
    const char* values[] = {timeout ? timeout : "5", "30",   "10", "3", mApplicationName.c_str(), "UTF8",
                            mConninfo.c_str(),       nullptr};
    mConn = PQconnectdbParams(keys, values, 1);
    if (!mConn || PQstatus(mConn) != CONNECTION_OK) {
        const std::string message = PrimaryMessage(nullptr, mConn);
        PQfinish(mConn);
        mConn = nullptr;
        throw PgError("cannot connect to the PostgreSQL database: " + message, "08001");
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
    if (!mSchema.empty()) {
        const std::string quoted = PgQuoteIdentifier(mSchema);
        Exec(("CREATE SCHEMA IF NOT EXISTS " + quoted).c_str());
        Exec(("SET search_path TO " + quoted).c_str());
    }
}

bool PgConnection::Healthy() const { return mConn && PQstatus(mConn) == CONNECTION_OK; }

void PgConnection::Reconnect() { Open(); }

PgResult PgConnection::Check(pg_result* result, const char* what) {
    PgResult owned(result);
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return owned;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string code = state ? state : (Healthy() ? "" : "08006");
    throw PgError(std::string(what) + ": " + PrimaryMessage(result, mConn) + (code.empty() ? "" : " [" + code + "]"),
                  code);
}

void PgConnection::Exec(const char* sql) {
    if (!mConn) throw PgError("no connection to the PostgreSQL database", "08003");
    Check(PQexec(mConn, sql), "a statement failed");
}

PgResult PgConnection::Run(const char* sql, const PgParams& params) {
    if (!mConn) throw PgError("no connection to the PostgreSQL database", "08003");
    auto it = mPrepared.find(sql);
    if (it == mPrepared.end()) {
        std::string name = "s" + std::to_string(mPrepared.size());
        Check(PQprepare(mConn, name.c_str(), sql, params.Count(), nullptr), "a statement could not be prepared");
        it = mPrepared.emplace(sql, std::move(name)).first;
    }
    const auto values = params.Pointers();
    const auto lengths = params.Lengths();
    const auto formats = params.Formats();
    return Check(
        PQexecPrepared(mConn, it->second.c_str(), params.Count(), values.data(), lengths.data(), formats.data(), 0),
        "a statement failed");
}

}  // namespace server
