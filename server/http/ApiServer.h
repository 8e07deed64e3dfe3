#pragma once
// The backend over HTTP/1.1 with JSON bodies (on HttpEngine). Every route is
// registered with Route(): the server first applies what every endpoint shares
// (per-address rate limit, body size and JSON parsing, the session ticket or the
// operator token, the per-player rate limit, one log line) and then calls the
// route's handler on a worker thread. Errors are JSON bodies with a stable code
// ({"error": {"code", "message"}}). TLS when a certificate and key are set;
// plain HTTP is refused beyond the loopback address unless allowed.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "contract/Wire.h"
#include "server/BackendService.h"
#include "server/SessionRegistry.h"
#include "server/http/HttpEngine.h"
#include "server/http/Metrics.h"
#include "server/http/RateLimiter.h"
#include "server/http/ServerLog.h"

namespace server::http {

struct ApiSettings {
    std::string Host = "127.0.0.1";
    int Port = 8080;              // 0: any free port (Bind() answers which)
    bool AllowPlainHttp = false;  // plain HTTP on an address other than loopback
    std::string TlsCertFile;
    std::string TlsKeyFile;
    std::string OperatorToken;  // empty: the operator endpoints answer not_configured
    std::string Version;        // shown by GET /v1/health
    int Threads = 16;    // requests served at once (worker threads)
    int IoThreads = 2;   // threads that accept, read and write the connections
    std::size_t MaxBodyBytes = 256 * 1024;
    int TimeoutSeconds = 10;   // a whole request head; a body or an answer gets more by its size
    int KeepAliveSeconds = 5;  // an idle connection is closed after this long
    int MaxConnections = 20000;
    int MaxConnectionsPerAddress = 256;  // trusted proxies are exempt
    // Requests a second and bursts; a rate of 0 or less turns the limit off.
    double AddressPerSecond = 50, AddressBurst = 200;
    double PlayerPerSecond = 20, PlayerBurst = 60;
    double FailedLoginsPerMinute = 10, FailedLoginsBurst = 20;    // game logins, per address
    double AccountLoginsPerMinute = 10, AccountLoginsBurst = 20;  // per custom identifier
    // New accounts per address: fewer than one a second, in bursts; 0 turns it off.
    double AccountCreationsPerMinute = 30, AccountCreationsBurst = 10;
    // Wrong operator tokens at the operator endpoints: per address, and from all
    // addresses together (so that many addresses cannot try many tokens).
    double FailedOperatorPerMinute = 10, FailedOperatorBurst = 20;
    double FailedOperatorInAllPerMinute = 60, FailedOperatorInAllBurst = 60;
    // Analytics reports stored, per player and per address (a batch counts its
    // reports): the game's queue of 5,000 fits in a burst.
    double AnalyticsPlayerPerMinute = 600, AnalyticsPlayerBurst = 5000;
    double AnalyticsAddressPerMinute = 3000, AnalyticsAddressBurst = 20000;
    // Reverse proxies (IP addresses) whose X-Forwarded-For names the client: for
    // a request from one of them, the address the proxy appended last is the
    // caller's (limits, logs). Any other request's header is ignored.
    std::vector<std::string> TrustedProxies;
    // The host names the server answers for (the Host header), besides address
    // literals and "localhost". Empty: on loopback only those, elsewhere any
    // name. A page whose name was rebound to the server's address sends its own
    // name and is refused.
    std::vector<std::string> ServerNames;
    // The peers (IP addresses) that may read GET /metrics; any other gets 404.
    std::vector<std::string> MetricsAddresses = {"127.0.0.1", "::1"};
};

class ApiServer {
public:
    enum class Access { Public, Player, Operator };

    struct Call {
        const HttpRequest& Http;
        wire::Json Body;  // the parsed body of POST, PUT and PATCH
        std::string Ticket;
        SessionOwner Player;  // for Player routes
        std::string Address;
        std::vector<std::string> Parts;                           // the route pattern's groups
        std::vector<std::pair<std::string, std::string>> Params;  // the query, decoded
        // The n-th group of the route's pattern (URL-decoded path).
        std::string PathPart(int n) const;
        std::string Query(const std::string& name) const;  // empty when absent
        std::vector<std::string> QueryAll(const std::string& name) const;
        bool HasQuery(const std::string& name) const;
    };
    struct Reply {
        Reply() = default;
        Reply(int status, wire::Json body) : Status(status), Body(std::move(body)) {}
        explicit Reply(std::string text) : Text(std::move(text)) {}
        int Status = 200;
        wire::Json Body = wire::Json::object();
        std::string Text;  // the body already written, for the hottest answers (Body is then unused)
        int RetryAfter = 0;  // seconds, for a 429
    };
    using Handler = std::function<Reply(Call&)>;
    // A route that answers from the plain request (the console), after the
    // per-address limit; `address` is the caller's (ClientAddress).
    using RawHandler = std::function<HttpResponse(const HttpRequest&, const std::string& address)>;
    // What each answered request reports (for logs and figures): the route's
    // pattern ("" when none matched), the status, the error code and the time.
    struct Answered {
        std::string_view Method, Route, Path, Code;
        int Status = 0;
        double Ms = 0;
        bool FromMemory = false;  // on an I/O thread, without a worker
    };
    using Observer = std::function<void(const Answered&)>;

    ApiServer(BackendService& service, ApiSettings settings, ServerLog& log);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // method: "GET", "POST", "PUT", "PATCH" or "DELETE"; pattern: a regular
    // expression of the whole path, e.g. "/v1/players/([0-9A-F]{16})".
    void Route(const std::string& method, const std::string& pattern, Access access, Handler handler);
    void RouteRaw(const std::string& method, const std::string& pattern, RawHandler handler);
    // Marks a registered route as a probe (health, readiness, metrics): never
    // rate limited, and its log lines are at debug level.
    void Probe(const std::string& method, const std::string& pattern);
    // Marks a registered player route whose handler only reads and is often
    // answered from memory (the boards): it is tried first on the I/O thread,
    // where a storage call that would wait throws WouldWait (server/NoWaiting.h),
    // and then the request is served again on a worker. The limits and the log
    // line are the same on both ways.
    void FromMemory(const std::string& method, const std::string& pattern);
    // Called after every answer, on the thread that served it (must be cheap).
    void Observe(Observer observer) { mObservers.push_back(std::move(observer)); }

    // Checks the settings and binds; answers the port, or why it cannot serve.
    Outcome<int> Bind();
    // Serves until Stop(); the requests in flight finish first.
    void Run();
    void Stop();

    static int StatusOf(ErrorCode code);
    // The caller's address: the peer's, or the one a trusted proxy forwarded.
    std::string ClientAddress(const HttpRequest& request) const;
    // The request reached a trusted proxy over TLS (its X-Forwarded-Proto).
    bool ForwardedHttps(const HttpRequest& request) const;
    bool HostAllowed(const HttpRequest& request) const;
    static Reply Failure(const ServiceError& error);
    static Reply Failure(int status, const std::string& code, const std::string& message);
    // A 429 "rate_limited" whose Retry-After is the time until `limiter` has a token for `key`.
    static Reply Limited(RateLimiter& limiter, const std::string& key, const std::string& message);
    // Turns an Outcome into a reply with the value's JSON (or the error).
    template <class T>
    static Reply Answer(const Outcome<T>& outcome) {
        if (!outcome) return Failure(outcome.Error());
        return Reply{200, wire::ToJson(outcome.Value())};
    }
    static Reply Answer(const Outcome<LeaderboardResponse>& outcome) {
        if (!outcome) return Failure(outcome.Error());
        return Reply(wire::LeaderboardText(outcome.Value()));
    }

    // SIGHUP: the TLS certificate and key (files read again), the rate limits and
    // the operator token from `fresh`; sessions and open connections stay.
    // Answers what was applied; what could not be is added to `failed`.
    std::vector<std::string> Reload(const ApiSettings& fresh, std::vector<std::string>& failed);

    BackendService& Service() { return mService; }
    ServerLog& Log() { return mLog; }
    RateLimiter& FailedLogins() { return mFailedLogins; }
    RateLimiter& AccountLogins() { return mAccountLogins; }
    RateLimiter& AnalyticsPlayers() { return mAnalyticsPlayers; }
    RateLimiter& AccountCreations() { return mAccountCreations; }
    RateLimiter& AnalyticsAddresses() { return mAnalyticsAddresses; }
    bool IsTls() const { return !mSettings.TlsCertFile.empty(); }
    const ApiSettings& Settings() const { return mSettings; }
    int OpenConnections() const;
    std::size_t QueuedRequests() const { return mEngine->QueuedRequests(); }

private:
    struct RouteEntry;
    struct Note;
    HttpResponse Serve(HttpRequest& request);
    std::optional<HttpResponse> ServeQuick(HttpRequest& request);
    const RouteEntry* Match(const HttpRequest& request, std::smatch& match) const;
    HttpResponse Refused(int status, const HttpRequest& request);
    Reply Dispatch(const HttpRequest& request, const RouteEntry& route, Call& call, Note& note);
    void Finish(const HttpRequest& request, const std::string& address, const RouteEntry* route,
                const HttpResponse& response, const Note& note, bool fromMemory = false);

    BackendService& mService;
    ApiSettings mSettings;
    ServerLog& mLog;
    std::vector<std::unique_ptr<RouteEntry>> mRoutes;
    std::vector<Observer> mObservers;
    bool mAnyFromMemory = false;  // set before Run()
    std::unique_ptr<HttpEngine> mEngine;
    std::string OperatorTokenHash() const;
    mutable std::mutex mReloadMutex;  // guards the token's hash
    std::string mOperatorTokenHash;
    RateLimiter mAddresses;
    RateLimiter mPlayers;
    RateLimiter mFailedLogins;
    RateLimiter mAccountLogins;
    RateLimiter mFailedOperator;
    RateLimiter mFailedOperatorInAll;
    RateLimiter mAnalyticsPlayers;
    RateLimiter mAccountCreations;
    RateLimiter mAnalyticsAddresses;
    // One log line a minute for each client whose requests are refused by a limit.
    RateLimiter mLimitedLines;
};

// "localhost" or a loopback address literal.
bool IsLoopbackHost(const std::string& host);
// The name of a Host header: lower case, without port, brackets or a final dot.
std::string HostName(const std::string& hostHeader);
// True for an IPv4 or IPv6 address literal.
bool IsIpAddress(const std::string& text);

// The game's endpoints and the operator's (docs/SERVER.md).
void RegisterGameRoutes(ApiServer& server);

// GET /metrics for the settings' MetricsAddresses: every answered request is
// counted in `metrics`; `samples` adds the program's figures at each scrape.
void RegisterMetrics(ApiServer& server, Metrics& metrics, std::function<std::vector<Metrics::Sample>()> samples);

}  // namespace server::http
