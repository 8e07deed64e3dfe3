/*
 * Answers HTTP requests from a table of routes, on top of HttpEngine, which gets three callbacks
 * from the constructor. ServeQuick tries a request on an I/O thread, Serve does the full work, and
 * Refused builds an error answer from a bare status. Serve matches the route and either calls a
 * raw handler or goes through Dispatch, which applies the limits, the JSON parsing and the access
 * check before the typed handler. Each finished response goes through Finish for the log line and
 * the observers. Routes, their marks and the observers are read without a lock, so they must be
 * set before Run(); Reload() swaps the operator token's hash under a mutex.
 */
#include "server/http/ApiServer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>

#include "server/CryptoUtil.h"
#include "server/NoWaiting.h"

namespace server::http {

// Route() fills Typed and RouteRaw() fills Raw, and Serve tells the two apart by Raw. Kind counts
// only for typed routes: a raw handler is called without Dispatch, so no ticket or token is
// checked on the way to it.
struct ApiServer::RouteEntry {
    std::string Method;
    std::string Pattern;
    std::string Prefix;  // the pattern's literal start: most paths are told apart by it alone
    std::regex Regex;
    Access Kind = Access::Public;
    Handler Typed;
    RawHandler Raw;
    bool Probe = false;  // a health, readiness or metrics call: no rate limit, logged at debug
    bool FromMemory = false;  // tried first on the I/O thread
};

// What the log line of the request being served adds.
struct ApiServer::Note {
    std::string Player;
    std::string Code;
};

namespace {

using Json = wire::Json;

// Browsers that met the server over TLS use nothing else for a year.
constexpr const char* kHsts = "max-age=31536000";

// Besides building the response, it hands the error code back through `code`, which the callers
// keep in their Note for the log and the observers. An answer without an "error" object leaves
// `code` as it was.
HttpResponse ToHttp(const ApiServer::Reply& reply, std::string& code) {
    HttpResponse response;
    response.Status = reply.Status;
    if (reply.Body.is_object() && reply.Body.contains("error") && reply.Body["error"].is_object())
        code = reply.Body["error"].value("code", "");
    // A database outage passes: clients and proxies may try again shortly.
    if (code == "unavailable") response.Headers.emplace_back("Retry-After", "2");
    // A 429 names at least one second, so a RetryAfter of 0 is sent as "1". The second branch
    // leaves out "unavailable" because that code has had its header above, and a second one would
    // contradict it.
    if (reply.Status == 429)
        response.Headers.emplace_back("Retry-After", std::to_string(std::max(1, reply.RetryAfter)));
    else if (reply.RetryAfter > 0 && code != "unavailable")
        response.Headers.emplace_back("Retry-After", std::to_string(reply.RetryAfter));
    // A prepared Text wins over Body. The replace handler swaps invalid UTF-8 for the replacement
    // character; the default one would throw, and Refused() calls this with no try around it.
    response.Body = !reply.Text.empty() ? reply.Text
                                        : reply.Body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return response;
}

// Gives an empty string when the header is absent, has another scheme or holds nothing after
// "Bearer ". That is no error here: the caller's own ticket or token check decides what an empty
// one means.
std::string BearerToken(const HttpRequest& request) {
    const std::string* header = request.Header("authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (!header || header->size() <= kBearer.size() || header->compare(0, kBearer.size(), kBearer) != 0) return {};
    return header->substr(kBearer.size());
}

// Parameters are cut off first, so "application/json; charset=utf-8" passes. Without a semicolon
// find() gives npos and substr() keeps the whole text.
bool IsJsonType(const std::string* contentType) {
    if (!contentType) return false;
    const std::string type = contentType->substr(0, contentType->find(';'));
    return type == "application/json";
}

// Codes for answers made from a status alone. Unlisted ones fall into two groups: 502 gives
// "internal", 418 gives "http_error".
const char* CodeForStatus(int status) {
    switch (status) {
        case 400: return "bad_request";
        case 404: return "unknown_route";
        case 405: return "method_not_allowed";
        case 408: return "request_timeout";
        case 413: return "payload_too_large";
        case 414: return "uri_too_long";
        case 416: return "bad_range";
        case 431: return "headers_too_large";
        default: return status >= 500 ? "internal" : "http_error";
    }
}

const char* MessageForStatus(int status) {
    switch (status) {
        case 404: return "There is no such endpoint";
        case 413: return "The request body is too large";
        case 414: return "The request's URL is too long";
        case 431: return "The request's headers are too large";
        case 400: return "The request is not valid HTTP";
        default: return "The request cannot be served";
    }
}

}  // namespace

// Bind() uses this to decide whether plain HTTP needs leave, and HostAllowed() to decide whether
// unknown names are refused. Names are not looked up: apart from "localhost", only literals can
// count as loopback.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    unsigned char bytes[16];
    // Only an address literal: "127.example.org" is a name like any other.
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1) return bytes[0] == 127;
    // inet_pton() takes no brackets, so "[::1]" is tried as "::1". The size check keeps "[]" from
    // becoming an empty address.
    const std::string bare = host.size() > 2 && host.front() == '[' && host.back() == ']'
                                 ? host.substr(1, host.size() - 2)
                                 : host;
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// HostAllowed() compares the result with plain names and literals, so each spelling has to end in
// one form: "Example.org.:8080" becomes "example.org" and "[::1]:8080" becomes "::1".
std::string HostName(const std::string& hostHeader) {
    std::string host = hostHeader;
    // With brackets, the address ends at the closing one and whatever follows, such as a port, is
    // dropped. An unclosed bracket leaves the text whole, so it cannot pass for an address.
    // Without brackets, only a single colon marks a port: "::1" has two and is kept.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        host = close == std::string::npos ? host : host.substr(1, close - 1);
    } else if (const auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        host = host.substr(0, colon);
    }
    // The cast to unsigned char is needed because tolower() is undefined for negative values,
    // which bytes above 127 may have as plain char. Final dots go last, once the port behind them
    // has been cut.
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.') host.pop_back();
    return host;
}

// Group 0 is the whole path, so the first parenthesis of the pattern is PathPart(1). An index out
// of range gives an empty string, and so does an optional group that took no part in the match.
std::string ApiServer::Call::PathPart(int n) const {
    return n >= 0 && n < static_cast<int>(Parts.size()) ? Parts[static_cast<std::size_t>(n)] : "";
}
// The first of several equal names wins. An absent name and one with an empty value look the same
// here; HasQuery() tells them apart.
std::string ApiServer::Call::Query(const std::string& name) const {
    for (const auto& [k, v] : Params)
        if (k == name) return v;
    return {};
}
bool ApiServer::Call::HasQuery(const std::string& name) const {
    return std::any_of(Params.begin(), Params.end(), [&](const auto& p) { return p.first == name; });
}
// Keeps the values in the order of the query, duplicates included.
std::vector<std::string> ApiServer::Call::QueryAll(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [k, v] : Params)
        if (k == name) values.push_back(v);
    return values;
}

// The buffer holds 16 bytes for IPv6, of which IPv4 fills 4. Brackets and ports make the text
// fail, so a Host header must go through HostName() first.
bool IsIpAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// The header counts only when the peer itself is a listed proxy, since any client can send one.
bool ApiServer::ForwardedHttps(const HttpRequest& request) const {
    const auto& trusted = mSettings.TrustedProxies;
    if (std::find(trusted.begin(), trusted.end(), request.Peer) == trusted.end()) return false;
    const auto values = request.HeaderAll("x-forwarded-proto");
    if (values.empty()) return false;
    // Takes the last entry of the last header, the one added nearest to this server: "http, https"
    // leaves " https", and the space is erased before the comparison.
    std::string last = *values.back();
    if (const auto comma = last.rfind(','); comma != std::string::npos) last = last.substr(comma + 1);
    std::erase(last, ' ');
    return last == "https";
}

bool ApiServer::HostAllowed(const HttpRequest& request) const {
    const std::string* header = request.Header("host");
    if (!header) return true;  // HTTP/1.0 without one; browsers always send it
    const std::string name = HostName(*header);
    if (IsIpAddress(name) || name == "localhost") return true;
    // The comparison is exact and `name` is already in lower case without a port, so the
    // configured names must be written that way too.
    const auto& names = mSettings.ServerNames;
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    // Beyond loopback with no names given, the names are not known here.
    return names.empty() && !IsLoopbackHost(mSettings.Host);
}

// The result is the key of the address limits and goes into the log, so every doubtful case falls
// back to the peer: no header, a peer that is not listed, or an entry that is no address literal.
std::string ApiServer::ClientAddress(const HttpRequest& request) const {
    const std::string& peer = request.Peer;
    const auto& trusted = mSettings.TrustedProxies;
    const auto headers = request.HeaderAll("x-forwarded-for");
    if (headers.empty() || std::find(trusted.begin(), trusted.end(), peer) == trusted.end()) return peer;
    // Only the last entry is the proxy's own word; the ones before it came
    // from the client and may be anything.
    const std::string& last = *headers.back();
    const auto comma = last.rfind(',');
    std::string entry = comma == std::string::npos ? last : last.substr(comma + 1);
    const auto begin = entry.find_first_not_of(" \t");
    const auto end = entry.find_last_not_of(" \t");
    entry = begin == std::string::npos ? std::string() : entry.substr(begin, end - begin + 1);
    return IsIpAddress(entry) ? entry : peer;
}

// The limiters read mSettings, not `settings`, which has been moved from by then; this relies on
// mSettings being declared before them in the class. Limiters count per second, so settings per
// minute are divided by 60: 10 failed logins a minute add one token every 6 seconds, and a burst
// of 20 is full again after 2 minutes.
ApiServer::ApiServer(BackendService& service, ApiSettings settings, ServerLog& log)
    : mService(service),
      mSettings(std::move(settings)),
      mLog(log),
      mAddresses(mSettings.AddressPerSecond, mSettings.AddressBurst),
      mPlayers(mSettings.PlayerPerSecond, mSettings.PlayerBurst),
      mFailedLogins(mSettings.FailedLoginsPerMinute / 60.0, mSettings.FailedLoginsBurst),
      mAccountLogins(mSettings.AccountLoginsPerMinute / 60.0, mSettings.AccountLoginsBurst),
      mFailedOperator(mSettings.FailedOperatorPerMinute / 60.0, mSettings.FailedOperatorBurst),
      mFailedOperatorInAll(mSettings.FailedOperatorInAllPerMinute / 60.0, mSettings.FailedOperatorInAllBurst),
      mAnalyticsPlayers(mSettings.AnalyticsPlayerPerMinute / 60.0, mSettings.AnalyticsPlayerBurst),
      mAccountCreations(mSettings.AccountCreationsPerMinute / 60.0, mSettings.AccountCreationsBurst),
      mAnalyticsAddresses(mSettings.AnalyticsAddressPerMinute / 60.0, mSettings.AnalyticsAddressBurst),
      mLimitedLines(1.0 / 60.0, 1) {
    // The hash stays empty both without a token and when hashing fails. Dispatch answers 503 to
    // operator calls in either case, instead of comparing against nothing.
    if (!mSettings.OperatorToken.empty())
        mOperatorTokenHash = CryptoUtil::Sha256Hex(mSettings.OperatorToken).value_or("");
    EngineSettings engine;
    engine.Host = mSettings.Host;
    engine.Port = mSettings.Port;
    engine.TlsCertFile = mSettings.TlsCertFile;
    engine.TlsKeyFile = mSettings.TlsKeyFile;
    // At least one I/O thread and two workers run, even when the settings say 0 or less.
    engine.IoThreads = std::max(1, mSettings.IoThreads);
    engine.Workers = std::max(2, mSettings.Threads);
    engine.MaxBodyBytes = mSettings.MaxBodyBytes;
    engine.HeadSeconds = mSettings.TimeoutSeconds;
    engine.KeepAliveSeconds = mSettings.KeepAliveSeconds;
    engine.MaxConnections = mSettings.MaxConnections;
    engine.MaxConnectionsPerAddress = mSettings.MaxConnectionsPerAddress;
    // Many clients share a proxy's address, so the connection cap per address would otherwise hit
    // all of them together.
    engine.UnlimitedPeers = mSettings.TrustedProxies;
    // The callbacks keep `this`, so the object must stay where it is; its copy operations are
    // deleted.
    mEngine = std::make_unique<HttpEngine>(
        engine, [this](HttpRequest& request) { return Serve(request); },
        [this](int status, const HttpRequest& request) { return Refused(status, request); }, EngineHooks{},
        [this](HttpRequest& request) { return ServeQuick(request); });
}

// Defined here and not in the header because deleting the unique_ptr entries needs the complete
// RouteEntry.
ApiServer::~ApiServer() = default;

int ApiServer::OpenConnections() const { return mEngine->OpenConnections(); }

// Several codes share a status, such as the three under 409, so a client has to read the code in
// the body to tell them apart. The final 500 takes any value the switch does not list.
int ApiServer::StatusOf(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidRequest: return 400;
        case ErrorCode::NotAuthenticated: return 401;
        case ErrorCode::NotFound: return 404;
        case ErrorCode::Conflict:
        case ErrorCode::AlreadyRecorded:
        case ErrorCode::QuotaExceeded: return 409;
        case ErrorCode::NotConfigured:
        case ErrorCode::Unavailable: return 503;
        case ErrorCode::Internal: return 500;
        case ErrorCode::RateLimited: return 429;
        case ErrorCode::RecordTooFast:
        case ErrorCode::RecordOutsideWindow: return 422;
        case ErrorCode::RecordExpired: return 410;
        case ErrorCode::NotYourGame:
        case ErrorCode::RankedBoard: return 403;
    }
    return 500;
}

ApiServer::Reply ApiServer::Failure(const ServiceError& error) {
    return Reply{StatusOf(error.Code), wire::Error(error)};
}

ApiServer::Reply ApiServer::Failure(int status, const std::string& code, const std::string& message) {
    return Reply{status, wire::Error(code, message)};
}

// Takes no token itself. The caller has already been turned away by this limiter for this key, and
// must pass the same pair, or the wait would be that of another bucket.
ApiServer::Reply ApiServer::Limited(RateLimiter& limiter, const std::string& key, const std::string& message) {
    Reply reply = Failure(429, "rate_limited", message);
    reply.RetryAfter = limiter.SecondsUntilToken(key);
    return reply;
}

// The first registered route that fits wins, so where patterns overlap the narrower one must be
// registered first. `match` points into request.Path, which must not change while it is in use. A
// known path with another method finds nothing and ends as 404.
const ApiServer::RouteEntry* ApiServer::Match(const HttpRequest& request, std::smatch& match) const {
    for (const auto& r : mRoutes) {
        // Two cheap comparisons spare most routes the regular expression.
        if (r->Method != request.Method || request.Path.compare(0, r->Prefix.size(), r->Prefix) != 0) continue;
        if (std::regex_match(request.Path, match, r->Regex)) return r.get();
    }
    return nullptr;
}

// An empty result means that the request is to be served in full by Serve(). Up to that point
// nothing has been counted or logged, so the second run does not charge the caller twice.
std::optional<HttpResponse> ApiServer::ServeQuick(HttpRequest& request) {
    if (!mAnyFromMemory) return std::nullopt;
    std::smatch match;
    const RouteEntry* route = Match(request, match);
    // A refused host is left to Serve() as well, which writes the 421.
    if (!route || !route->FromMemory || route->Kind != Access::Player || !HostAllowed(request)) return std::nullopt;
    const std::string address = ClientAddress(request);
    Call call{request, Json(), BearerToken(request), {}, address, {}, ParseQuery(request.Query)};
    // A ticket not found in memory is not yet a wrong one: Serve() asks Authenticate(), which
    // gives the final answer and its error.
    auto owner = mService.AuthenticateInMemory(call.Ticket);
    if (!owner) return std::nullopt;
    call.Player = *owner;
    call.Parts.reserve(match.size());
    for (const auto& group : match) call.Parts.push_back(group.str());
    Note note;
    note.Player = call.Player.PlayerId;
    std::optional<Reply> reply;
    try {
        // Covers just the handler: the guard ends with the try block, before the limits and the
        // log line.
        NoWaiting here;
        BackendService::CheckedTicket checked(mService, call.Ticket, call.Player);
        reply = route->Typed(call);
    } catch (const WouldWait&) {
        // The handler may have run in part by now and runs again on a worker, which is why only
        // handlers that just read may be marked for this path.
        return std::nullopt;
    }
    // The limits as on a worker (the answer cost no wait, so it is simply dropped).
    if (mAddresses.Enabled() && !mAddresses.Take(address))
        reply = Limited(mAddresses, address, "Too many requests from this address; slow down");
    else if (mPlayers.Enabled() && !mPlayers.Take(call.Player.PlayerId))
        reply = Limited(mPlayers, call.Player.PlayerId, "Too many requests from this player; slow down");
    HttpResponse response = ToHttp(*reply, note.Code);
    if (IsTls()) response.Headers.emplace_back("Strict-Transport-Security", kHsts);
    Finish(request, address, route, response, note, true);
    return response;
}

// Every branch only sets `response`, so refusals, failures and normal answers all reach the same
// TLS header and Finish() at the end.
HttpResponse ApiServer::Serve(HttpRequest& request) {
    const std::string address = ClientAddress(request);
    Note note;
    std::smatch match;
    const RouteEntry* route = Match(request, match);
    HttpResponse response;
    try {
        // Every request counts against its address, a route's or not.
        if (!HostAllowed(request)) {
            response = ToHttp(Failure(421, "unknown_host", "This server does not answer for that host name"),
                              note.Code);
        } else if ((!route || (route->Raw && !route->Probe)) && mAddresses.Enabled() && !mAddresses.Take(address)) {
            // Only raw routes and unmatched paths take their address token here. Dispatch takes it
            // for typed routes, and doing both would charge those twice.
            response =
                ToHttp(Limited(mAddresses, address, "Too many requests from this address; slow down"), note.Code);
        } else if (!route) {
            response = ToHttp(Failure(404, CodeForStatus(404), MessageForStatus(404)), note.Code);
        } else if (route->Raw) {
            // A raw answer does not pass through ToHttp(), so its log line has no error code, and
            // a 429 without a Retry-After gets one of 60 seconds here.
            response = route->Raw(request, address);
            if (response.Status == 429 && std::none_of(response.Headers.begin(), response.Headers.end(),
                                                       [](const auto& h) { return h.first == "Retry-After"; }))
                response.Headers.emplace_back("Retry-After", "60");
        } else {
            // Body, Ticket and Player start empty; Dispatch fills them as its checks pass.
            Call call{request, Json(), {}, {}, address, {}, ParseQuery(request.Query)};
            call.Parts.reserve(match.size());
            for (const auto& group : match) call.Parts.push_back(group.str());
            response = ToHttp(Dispatch(request, *route, call, note), note.Code);
        }
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets a fixed message that shows
        // nothing of the inside.
        mLog.Error("handler_failed", {{"detail", e.what()}});
        response = ToHttp(Failure(500, "internal", "The backend could not complete the request; try again later"),
                          note.Code);
    }
    if (IsTls()) response.Headers.emplace_back("Strict-Transport-Security", kHsts);
    Finish(request, address, route, response, note);
    return response;
}

// No route was matched, so the observers see an empty pattern. The log names the peer itself,
// without a look at X-Forwarded-For.
HttpResponse ApiServer::Refused(int status, const HttpRequest& request) {
    Note note;
    HttpResponse response = ToHttp(Failure(status, CodeForStatus(status), MessageForStatus(status)), note.Code);
    if (IsTls()) response.Headers.emplace_back("Strict-Transport-Security", kHsts);
    Finish(request, request.Peer, nullptr, response, note);
    return response;
}

// Only the method, the path (no query), the outcome and the caller's address
// and player id: never headers or bodies.
void ApiServer::Finish(const HttpRequest& request, const std::string& address, const RouteEntry* route,
                       const HttpResponse& response, const Note& note, bool fromMemory) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - request.Received).count();
    // Two decimals for the log: 1.23456 becomes 123.456, then 123, then 1.23. The observers get
    // the unrounded time.
    const double rounded = std::round(ms * 100) / 100;
    // A flood of refused requests writes one line a minute per client, and no
    // path writes more than its first few hundred bytes.
    const bool limited = response.Status == 429;
    // The order matters: answers other than 429 are logged without taking a token. The key is the
    // player when known, so players behind one address do not use up each other's line.
    if (!limited || mLimitedLines.Take(note.Player.empty() ? address : note.Player)) {
        constexpr std::size_t kLoggedPath = 256;
        const std::string_view path = std::string_view(request.Path).substr(0, kLoggedPath);
        const std::string_view method = std::string_view(request.Method).substr(0, 16);
        mLog.Request({method, path, response.Status, rounded, address, note.Player, note.Code},
                     route && route->Probe);
    }
    if (mObservers.empty()) return;
    // The views point into the request, the route and the note, so an observer that keeps any of
    // them beyond its call must copy it.
    const Answered answered{request.Method, route ? std::string_view(route->Pattern) : std::string_view(),
                            request.Path, note.Code, response.Status, ms, fromMemory};
    for (const auto& observer : mObservers) observer(answered);
}

// The order decides which error a caller sees: the address limit first, then the body, then the
// ticket or token, then the player limit. A POST with a wrong content type and a bad ticket
// therefore gets 415, not 401.
ApiServer::Reply ApiServer::Dispatch(const HttpRequest& request, const RouteEntry& route, Call& call, Note& note) {
    const std::string& address = call.Address;
    if (!route.Probe && mAddresses.Enabled() && !mAddresses.Take(address))
        return Limited(mAddresses, address, "Too many requests from this address; slow down");
    const Access access = route.Kind;
    const Handler& handler = route.Typed;
    if (request.Method == "POST" || request.Method == "PUT" || request.Method == "PATCH") {
        if (!IsJsonType(request.Header("content-type")))
            return Failure(415, "unsupported_media_type", "The request body must be application/json");
        // With exceptions off, bad input gives a discarded value and so a 400; a throw would end
        // in Serve()'s catch as a 500. An empty body is not valid JSON either.
        call.Body = Json::parse(request.Body, nullptr, false);
        if (call.Body.is_discarded()) return Failure(400, "malformed_json", "The request body is not valid JSON");
    }
    if (access == Access::Player) {
        call.Ticket = BearerToken(request);
        auto owner = mService.Authenticate(call.Ticket);
        if (!owner) return Failure(owner.Error());
        call.Player = owner.Value();
        // Set before the player limit, so that a 429 from it is logged, and thinned out, under the
        // player and not the address.
        note.Player = call.Player.PlayerId;
        if (mPlayers.Enabled() && !mPlayers.Take(call.Player.PlayerId))
            return Limited(mPlayers, call.Player.PlayerId, "Too many requests from this player; slow down");
        // Must live until the handler has returned, hence a named local and not a temporary.
        BackendService::CheckedTicket checked(mService, call.Ticket, call.Player);
        return handler(call);
    } else if (access == Access::Operator) {
        // A copy, so that a Reload() in the middle cannot change the hash between the check for
        // empty and the comparison.
        const std::string operatorHash = OperatorTokenHash();
        if (operatorHash.empty())
            return Failure(503, "not_configured", "No operator token is configured on this server");
        // Its own limits: failed game logins never lock the operator out.
        if (!mFailedOperator.HasToken(address))
            return Limited(mFailedOperator, address, "Too many failed attempts from this address; wait");
        // HasToken() only looks; tokens are taken below, after a wrong attempt, so correct calls
        // cost nothing. While either bucket is empty, the right token is turned away too. This
        // limiter has one key for all addresses.
        if (!mFailedOperatorInAll.HasToken(""))
            return Limited(mFailedOperatorInAll, "", "Too many failed operator attempts; wait");
        // Hashing what was sent makes both sides digests of the same length, whatever its own
        // length. A failed hash counts as a wrong token.
        const auto given = CryptoUtil::Sha256Hex(BearerToken(request));
        if (!given || !CryptoUtil::ConstantTimeEquals(*given, operatorHash)) {
            mFailedOperator.Take(address);
            mFailedOperatorInAll.Take("");
            return Failure(403, "forbidden", "The operator token is missing or wrong");
        }
    }
    // Reached by public routes and by operator calls that passed; player routes have returned
    // above.
    return handler(call);
}

namespace {
// Cuts the pattern at its first special character: "/v1/players/([0-9A-F]{16})" gives
// "/v1/players/". A pattern without any is returned whole, as substr() takes npos for the rest.
std::string LiteralPrefix(const std::string& pattern) {
    const auto special = pattern.find_first_of(".[]()*+?{}|^$\\");
    return pattern.substr(0, special);
}
}  // namespace

// The expression is compiled once, here, so a malformed pattern throws at registration and not
// during a request.
void ApiServer::Route(const std::string& method, const std::string& pattern, Access access, Handler handler) {
    auto entry = std::make_unique<RouteEntry>();
    entry->Method = method;
    entry->Pattern = pattern;
    entry->Prefix = LiteralPrefix(pattern);
    entry->Regex = std::regex(pattern, std::regex::ECMAScript | std::regex::optimize);
    entry->Kind = access;
    entry->Typed = std::move(handler);
    mRoutes.push_back(std::move(entry));
}

std::string ApiServer::OperatorTokenHash() const {
    std::lock_guard lock(mReloadMutex);
    return mOperatorTokenHash;
}

// Works while requests are being served. mSettings is left as it was at the start, so IsTls() and
// Settings() keep their first values, and a failed TLS step does not stop the steps after it.
std::vector<std::string> ApiServer::Reload(const ApiSettings& fresh, std::vector<std::string>& failed) {
    std::vector<std::string> applied;
    const ApiSettings& now = mSettings;
    // With TLS on this is always true; on a plain server it is true only when certificate or key
    // names turn up, which is then reported as a failed switch.
    if (fresh.TlsCertFile != now.TlsCertFile || fresh.TlsKeyFile != now.TlsKeyFile || IsTls()) {
        // The files are read again even under the same names (a renewed certificate).
        if (!IsTls() || fresh.TlsCertFile.empty() || fresh.TlsKeyFile.empty()) {
            failed.push_back("tls: switching between HTTP and HTTPS needs a restart");
        } else if (auto reloaded = mEngine->ReloadTls(fresh.TlsCertFile, fresh.TlsKeyFile); !reloaded) {
            failed.push_back("tls: " + reloaded.Error().Message + "; the previous certificate stays");
        } else {
            applied.push_back("tls");
        }
    }
    // The limiters are changed in place, since worker and I/O threads go on using the same
    // objects.
    mAddresses.SetRate(fresh.AddressPerSecond, fresh.AddressBurst);
    mPlayers.SetRate(fresh.PlayerPerSecond, fresh.PlayerBurst);
    applied.push_back("rate_limits");
    {
        // Requests that have already copied the old hash finish against it; later ones see the new
        // one.
        std::lock_guard lock(mReloadMutex);
        mOperatorTokenHash =
            fresh.OperatorToken.empty() ? "" : CryptoUtil::Sha256Hex(fresh.OperatorToken).value_or("");
    }
    applied.push_back("operator_token");
    return applied;
}

// Finds the route by the same pattern text given at registration, not by a path. It must follow
// that call, and without a match it does nothing.
void ApiServer::Probe(const std::string& method, const std::string& pattern) {
    for (auto& route : mRoutes)
        if (route->Method == method && route->Pattern == pattern) route->Probe = true;
}

// Raw routes are passed over because ServeQuick() calls Typed. The shared flag lets it return
// before any matching when no route is marked.
void ApiServer::FromMemory(const std::string& method, const std::string& pattern) {
    for (auto& route : mRoutes)
        if (route->Method == method && route->Pattern == pattern && route->Typed) route->FromMemory = mAnyFromMemory = true;
}

// Typed stays empty, which is how FromMemory() knows to leave the route alone.
void ApiServer::RouteRaw(const std::string& method, const std::string& pattern, RawHandler handler) {
    auto entry = std::make_unique<RouteEntry>();
    entry->Method = method;
    entry->Pattern = pattern;
    entry->Prefix = LiteralPrefix(pattern);
    entry->Regex = std::regex(pattern, std::regex::ECMAScript | std::regex::optimize);
    entry->Raw = std::move(handler);
    mRoutes.push_back(std::move(entry));
}

Outcome<int> ApiServer::Bind() {
    // IsTls() looks at the certificate alone, so this comparison catches either file given without
    // the other.
    if (IsTls() != !mSettings.TlsKeyFile.empty())
        return Fail(ErrorCode::NotConfigured, "TLS needs both a certificate and a key");
    if (!IsTls() && !IsLoopbackHost(mSettings.Host) && !mSettings.AllowPlainHttp)
        return Fail(ErrorCode::NotConfigured,
                    "Plain HTTP is only served on the loopback address; give --tls-cert "
                    "and --tls-key, or --allow-plain-http behind a TLS proxy");
    return mEngine->Bind();
}

void ApiServer::Run() { mEngine->Run(); }

void ApiServer::Stop() { mEngine->Stop(); }

}  // namespace server::http
