/*
 * Binds the backend's HTTP paths to calls on the BackendService. A typical handler parses the body
 * or the query, answers a failure before the service is reached when that does not parse, passes
 * on the caller's session ticket and turns the service's Outcome into a reply. Login and analytics
 * also draw on token budgets held by the ApiServer, which answers with its limit reply when one
 * runs out. The metrics route is registered apart from the others, writes its own raw response and
 * decides by the connecting peer. Handlers keep references to the server, the service and the
 * metrics, so these must outlive the routes.
 */
#include <algorithm>
#include <charconv>

#include "contract/Wire.h"
#include "server/CryptoUtil.h"
#include "server/http/ApiServer.h"

namespace server::http {
namespace {

using Access = ApiServer::Access;
using Call = ApiServer::Call;
using Reply = ApiServer::Reply;
using Json = wire::Json;

// What the variable parts of the paths may be.
constexpr const char* kPlayerId = "([0-9A-Fa-f]{16})";
// One path segment of whatever text, as a slash ends it. The parentheses matter: they form the
// group that handlers read back with PathPart(1).
constexpr const char* kBoard = "([^/]+)";
constexpr const char* kGameId = "([0-9A-Fa-f]{32})";

// A whole number from the query, or nullopt when it is absent or not one.
std::optional<int> QueryInt(const Call& call, const std::string& name) {
    if (!call.HasQuery(name)) return std::nullopt;
    const std::string text = call.Query(name);
    int value = 0;
    // The whole text must be the number: "12a" stops at the "a", so end falls short and the answer
    // is nullopt, as it is for an empty text, a leading space or plus sign, or a number too large
    // for int. "-5" does parse, so the range is left to the code that uses the value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Reply BadQuery(const std::string& name) {
    return ApiServer::Failure(400, "invalid_request", "The query parameter \"" + name + "\" must be a whole number");
}

// For calls whose success has nothing to tell the client: the outcome's value is dropped and a
// default reply goes out, while an error is still answered in full.
template <class T>
Reply Empty(const Outcome<T>& outcome) {
    if (!outcome) return ApiServer::Failure(outcome.Error());
    return Reply{};
}

// The cheap refusals come first: a body that does not parse costs no token, and an address out of
// failure tokens is turned away before the service is called. That budget is only looked at on the
// way in; its token is taken at the end, once the login has failed.
Reply Login(ApiServer& server, Call& call) {
    auto request = wire::ReadLogin(call.Body);
    if (!request) return ApiServer::Failure(request.Error());
    if (!server.FailedLogins().HasToken(call.Address))
        return ApiServer::Limited(server.FailedLogins(), call.Address, "Too many failed logins from this address; wait");
    // One account logging in again and again is a flood too.
    const auto account = CryptoUtil::Sha256Hex(request.Value().CustomId);
    // Taken before the login is tried, so a successful attempt costs a token as well. The budget
    // is keyed by the digest of the identifier, not by the identifier itself.
    if (account && !server.AccountLogins().Take(*account))
        return ApiServer::Limited(server.AccountLogins(), *account, "Too many logins of this account; wait");
    auto outcome = [&] {
        // A limit of zero or less means account creations are not limited, so the request goes
        // straight through. So does one that does not ask for an account, as it cannot create one.
        if (!request.Value().CreateAccount || server.Settings().AccountCreationsPerMinute <= 0)
            return server.Service().LoginWithCustomId(request.Value());
        // A new account costs a token of its address; logging in to one's own does not.
        LoginRequest existing = request.Value();
        existing.CreateAccount = false;
        // Tried first without creation to learn whether the account exists. Only NotFound goes on
        // to the creation budget; a success or another error is final. A new player with a token
        // left therefore makes two service calls, but spends one account token and one creation
        // token.
        auto found = server.Service().LoginWithCustomId(existing);
        if (found || found.Error().Code != ErrorCode::NotFound) return found;
        if (!server.AccountCreations().Take(call.Address))
            return Outcome<LoginResponse>(Fail(ErrorCode::QuotaExceeded, "rate_limited"));
        return server.Service().LoginWithCustomId(request.Value());
    }();
    // The message text marks the refusal made in the lambda above, to tell it from a QuotaExceeded
    // of the service itself; the two strings must stay equal. Returning here also keeps a refused
    // creation from costing a failed-login token.
    if (!outcome && outcome.Error().Code == ErrorCode::QuotaExceeded && outcome.Error().Message == "rate_limited")
        return ApiServer::Limited(server.AccountCreations(), call.Address,
                                  "Too many new accounts from this address; wait");
    if (!outcome) {
        // Only the caller's own mistakes count; a failing database is not one.
        const auto code = outcome.Error().Code;
        if (code != ErrorCode::Internal && code != ErrorCode::Unavailable) server.FailedLogins().Take(call.Address);
        return ApiServer::Failure(outcome.Error());
    }
    return ApiServer::Answer(outcome);
}

}  // namespace

// Hooks the metrics into every answer the server reports and serves them as text. `metrics` is
// held by reference and must outlive the server's routes; `samples` is copied into the handler and
// may be empty.
void RegisterMetrics(ApiServer& server, Metrics& metrics, std::function<std::vector<Metrics::Sample>()> samples) {
    server.Observe(
        [&metrics](const ApiServer::Answered& a) { metrics.Observe(a.Method, a.Route, a.Status, a.Ms / 1000, a.FromMemory); });
    server.RouteRaw("GET", route::Metrics, [&server, &metrics, samples](const HttpRequest& request, const std::string&) {
        HttpResponse response;
        // The direct peer decides, never a forwarded address.
        const auto& allowed = server.Settings().MetricsAddresses;
        // Addresses are compared whole, so a listed entry admits just the peer equal to it, and an
        // empty list admits nobody. The refusal is a 404 that reads like an unknown path, so it
        // does not tell the peer that metrics exist here.
        if (std::find(allowed.begin(), allowed.end(), request.Peer) == allowed.end()) {
            response.Status = 404;
            response.Body = R"({"error":{"code":"not_found","message":"No such endpoint"}})";
            return response;
        }
        // Asked anew for each admitted request, so the figures are current and a refused peer
        // costs nothing. Calling an empty std::function would throw, hence the test.
        std::vector<Metrics::Sample> figures = samples ? samples() : std::vector<Metrics::Sample>{};
        figures.push_back({"vantorel_http_open_connections", "gauge", "Connections open now.",
                           static_cast<double>(server.OpenConnections())});
        figures.push_back({"vantorel_http_queued_requests", "gauge", "Whole requests waiting for a worker thread.",
                           static_cast<double>(server.QueuedRequests())});
        figures.push_back(
            {"process_resident_memory_bytes", "gauge", "Resident memory size in bytes.", Metrics::ResidentBytes()});
        // The content type of the Prometheus text format, by which a scraper knows how to read the
        // body.
        response.ContentType = "text/plain; version=0.0.4; charset=utf-8";
        response.Body = metrics.Text(figures);
        return response;
    });
    server.Probe("GET", route::Metrics);
}

void RegisterGameRoutes(ApiServer& server) {
    // The handlers capture this local by reference, which binds to the service itself and not to
    // the local name, so they stay valid after this function returns.
    BackendService& s = server.Service();

    // Liveness: the process serves (no database). Readiness: the database answers too.
    server.Route("GET", route::Health, Access::Public, [&server](Call&) {
        return Reply{200, {{"status", "ok"}, {"version", server.Settings().Version}, {"tls", server.IsTls()}}};
    });
    server.Route("GET", route::Ready, Access::Public, [&s](Call&) {
        // The reply gives a fixed reason instead of the ping's own error, which keeps database
        // details from a public caller.
        if (auto ping = s.Ping(); !ping) {
            Reply reply{503, {{"status", "not_ready"}, {"reason", "the database does not answer"}}};
            reply.RetryAfter = 2;
            return reply;
        }
        return Reply{200, {{"status", "ready"}}};
    });
    server.Probe("GET", route::Health);
    server.Probe("GET", route::Ready);
    server.Route("POST", route::Login, Access::Public, [&server](Call& call) { return Login(server, call); });
    server.Route("POST", route::Logout, Access::Player, [&s](Call& call) {
        s.Logout(call.Ticket);
        return Reply{};
    });

    server.Route("GET", route::MyProfile, Access::Player,
                 [&s](Call& call) { return ApiServer::Answer(s.GetPlayerProfile(call.Ticket, {})); });
    server.Route("GET", route::PlayerProfile.Pattern(kPlayerId), Access::Player,
                 [&s](Call& call) { return ApiServer::Answer(s.GetPlayerProfile(call.Ticket, {call.PathPart(1)})); });
    server.Route("PUT", route::MyDisplayName, Access::Player, [&s](Call& call) {
        auto request = wire::ReadDisplayName(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        return ApiServer::Answer(s.UpdateDisplayName(call.Ticket, request.Value()));
    });

    // "key" may be repeated to ask for several keys. Without one the list is empty, which
    // Storage::GetUserData takes as every key of the player.
    server.Route("GET", route::MyData, Access::Player,
                 [&s](Call& call) { return ApiServer::Answer(s.GetUserData(call.Ticket, {call.QueryAll("key")})); });
    server.Route("PATCH", route::MyData, Access::Player, [&s](Call& call) {
        auto request = wire::ReadUserDataUpdate(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        return Empty(s.UpdateUserData(call.Ticket, request.Value()));
    });

    server.Route("GET", route::MyStatistics, Access::Player, [&s](Call& call) {
        return ApiServer::Answer(s.GetPlayerStatistics(call.Ticket, {call.QueryAll("name")}));
    });
    server.Route("POST", route::MyStatistics, Access::Player, [&s](Call& call) {
        auto request = wire::ReadStatisticsUpdate(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        return Empty(s.UpdatePlayerStatistics(call.Ticket, request.Value()));
    });

    server.Route("GET", route::Leaderboard.Pattern(kBoard), Access::Player, [&s](Call& call) {
        // HasQuery is asked first because QueryInt answers nullopt both for absent and for
        // malformed. An absent start means 0, while start=abc is refused; count has no default, so
        // leaving it out is refused too.
        const auto start = call.HasQuery("start") ? QueryInt(call, "start") : std::optional<int>(0);
        if (!start) return BadQuery("start");
        const auto count = QueryInt(call, "count");
        if (!count) return BadQuery("count");
        return ApiServer::Answer(s.GetLeaderboard(call.Ticket, {call.PathPart(1), *start, *count}));
    });
    server.Route("GET", route::LeaderboardAroundMe.Pattern(kBoard), Access::Player, [&s](Call& call) {
        const auto count = QueryInt(call, "count");
        if (!count) return BadQuery("count");
        return ApiServer::Answer(s.GetLeaderboardAroundPlayer(call.Ticket, {call.PathPart(1), *count}));
    });
    server.FromMemory("GET", route::Leaderboard.Pattern(kBoard));
    server.FromMemory("GET", route::LeaderboardAroundMe.Pattern(kBoard));

    server.Route("POST", route::TimedGames, Access::Player, [&s](Call& call) {
        auto request = wire::ReadTimedGameStartRequest(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        return ApiServer::Answer(s.StartTimedGame(call.Ticket, request.Value()));
    });
    server.Route("POST", route::TimedGameRecord.Pattern(kGameId), Access::Player, [&s](Call& call) {
        auto record = wire::ReadTimedGameRecord(call.Body);
        if (!record) return ApiServer::Failure(record.Error());
        // The game id comes from the path and is set after the body is read, so the path decides
        // which game the record belongs to.
        record.Value().GameId = call.PathPart(1);
        return ApiServer::Answer(s.SendTimedGameRecord(call.Ticket, record.Value()));
    });

    server.Route("POST", route::GooglePlayPurchases, Access::Player, [&s](Call& call) {
        auto request = wire::ReadPurchase(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        auto outcome = s.ValidateGooglePlayPurchase(call.Ticket, request.Value());
        if (!outcome) return ApiServer::Failure(outcome.Error());
        return Reply{200, {{"status", "recorded"}}};
    });

    server.Route("GET", route::RemoteValues, Access::Player,
                 [&s](Call& call) { return ApiServer::Answer(s.GetRemoteValues(call.Ticket)); });
    server.Route("POST", route::Analytics, Access::Player, [&s, &server](Call& call) {
        auto batch = wire::ReadAnalytics(call.Body);
        if (!batch) return ApiServer::Failure(batch.Error());
        // A budget of reports stored: the game keeps a refused batch and sends it later.
        const double reports = static_cast<double>(batch.Value().Items.size());
        // A batch costs one token per report, not one per request: 20 reports take 20 tokens from
        // the player's budget and 20 from the address's. Both must agree before anything is
        // recorded.
        if (!server.AnalyticsPlayers().Take(call.Player.PlayerId, reports))
            return ApiServer::Limited(server.AnalyticsPlayers(), call.Player.PlayerId,
                                      "Too many analytics reports from this player; send them later");
        if (!server.AnalyticsAddresses().Take(call.Address, reports))
            return ApiServer::Limited(server.AnalyticsAddresses(), call.Address,
                                      "Too many analytics reports from this address; send them later");
        return ApiServer::Answer(s.RecordAnalytics(call.Ticket, batch.Value()));
    });

    // Operator handlers pass no ticket to the service, so Access::Operator on the route is the
    // only check of the caller made here; a new operator route must carry it.
    server.Route("GET", route::OperatorRemoteValues, Access::Operator,
                 [&s](Call&) { return ApiServer::Answer(s.OperatorGetRemoteValues()); });
    server.Route("PUT", route::OperatorRemoteValues, Access::Operator, [&s, &server](Call& call) {
        auto request = wire::ReadRemoteValuesPublish(call.Body);
        if (!request) return ApiServer::Failure(request.Error());
        auto outcome = s.OperatorPublishRemoteValues(request.Value());
        // Logged only once the publish succeeded, with the new version and the number of values
        // but not the values themselves.
        if (outcome)
            server.Log().Info("remote_values_published",
                              {{"version", outcome.Value().Version}, {"values", outcome.Value().Values.size()}});
        return ApiServer::Answer(outcome);
    });
    server.Route("GET", route::OperatorTimedRefusals, Access::Operator, [&s](Call&) {
        auto refusals = s.OperatorTimedRefusals();
        if (!refusals) return ApiServer::Failure(refusals.Error());
        // Started as an array so that a board without refusals yields [] and not null. The rows
        // keep the order in which the service gave them.
        Json rows = Json::array();
        for (const auto& r : refusals.Value())
            rows.push_back({{"board", r.Board}, {"reason", r.Reason}, {"count", r.Count}});
        return Reply{200, {{"refusals", std::move(rows)}}};
    });
    server.Route("GET", route::OperatorPlayer.Pattern(kPlayerId), Access::Operator,
                 [&s](Call& call) { return ApiServer::Answer(s.OperatorLookupPlayer(call.PathPart(1))); });
    server.Route("POST", route::OperatorRevokeSessions.Pattern(kPlayerId), Access::Operator,
                 [&s](Call& call) {
                     auto ended = s.OperatorRevokeSessions(call.PathPart(1));
                     if (!ended) return ApiServer::Failure(ended.Error());
                     return Reply{200, {{"ended", ended.Value()}}};
                 });
}

}  // namespace server::http
