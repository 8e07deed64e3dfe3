#include "server/http/ApiServer.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "server/CryptoUtil.h"

namespace server::http {
namespace {

using Json = wire::Json;

// What the log line of the request being served on this thread adds.
struct RequestNote {
    std::chrono::steady_clock::time_point Start;
    std::string Player;
    std::string Code;
};
thread_local RequestNote tNote;

void Send(httplib::Response& response, const ApiServer::Reply& reply) {
    response.status = reply.Status;
    if (reply.Body.is_object() && reply.Body.contains("error") && reply.Body["error"].is_object())
        tNote.Code = reply.Body["error"].value("code", "");
    // A database outage passes: clients and proxies may try again shortly.
    if (tNote.Code == "unavailable") response.set_header("Retry-After", "2");
    if (!reply.Text.empty())
        response.set_content(reply.Text, "application/json");
    else
        response.set_content(reply.Body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    if (header.size() <= kBearer.size() || header.compare(0, kBearer.size(), kBearer) != 0) return {};
    return header.substr(kBearer.size());
}

bool IsJsonType(const std::string& contentType) {
    const std::string type = contentType.substr(0, contentType.find(';'));
    return type == "application/json";
}

const char* CodeForStatus(int status) {
    switch (status) {
        case 400: return "bad_request";
        case 404: return "unknown_route";
        case 405: return "method_not_allowed";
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
        case 400: return "The request is not valid HTTP";
        default: return "The request cannot be served";
    }
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string ApiServer::Call::PathPart(int n) const {
    return n < static_cast<int>(Http.matches.size()) ? Http.matches[static_cast<std::size_t>(n)].str() : "";
}
std::string ApiServer::Call::Query(const std::string& name) const { return Http.get_param_value(name); }
bool ApiServer::Call::HasQuery(const std::string& name) const { return Http.has_param(name); }
std::vector<std::string> ApiServer::Call::QueryAll(const std::string& name) const {
    std::vector<std::string> values;
    const std::size_t count = Http.get_param_value_count(name);
    for (std::size_t i = 0; i < count; ++i) values.push_back(Http.get_param_value(name, i));
    return values;
}

bool IsIpAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

std::string ApiServer::ClientAddress(const httplib::Request& request) const {
    const std::string& peer = request.remote_addr;
    const auto& trusted = mSettings.TrustedProxies;
    const auto headers = request.get_header_value_count("X-Forwarded-For");
    if (headers == 0 || std::find(trusted.begin(), trusted.end(), peer) == trusted.end()) return peer;
    // Only the last entry is the proxy's own word; the ones before it came
    // from the client and may be anything.
    const std::string last = request.get_header_value("X-Forwarded-For", headers - 1);
    const auto comma = last.rfind(',');
    std::string entry = comma == std::string::npos ? last : last.substr(comma + 1);
    const auto begin = entry.find_first_not_of(" \t");
    const auto end = entry.find_last_not_of(" \t");
    entry = begin == std::string::npos ? std::string() : entry.substr(begin, end - begin + 1);
    return IsIpAddress(entry) ? entry : peer;
}

ApiServer::ApiServer(BackendService& service, ApiSettings settings, ServerLog& log)
    : mService(service),
      mSettings(std::move(settings)),
      mLog(log),
      mAddresses(mSettings.AddressPerSecond, mSettings.AddressBurst),
      mPlayers(mSettings.PlayerPerSecond, mSettings.PlayerBurst),
      mFailedLogins(mSettings.FailedLoginsPerMinute / 60.0, mSettings.FailedLoginsBurst),
      mAccountLogins(mSettings.AccountLoginsPerMinute / 60.0, mSettings.AccountLoginsBurst) {
    if (!mSettings.OperatorToken.empty())
        mOperatorTokenHash = CryptoUtil::Sha256Hex(mSettings.OperatorToken).value_or("");
    if (IsTls())
        mHttp = std::make_unique<httplib::SSLServer>(mSettings.TlsCertFile.c_str(), mSettings.TlsKeyFile.c_str());
    else
        mHttp = std::make_unique<httplib::Server>();

    const int threads = std::max(2, mSettings.Threads);
    mHttp->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    mHttp->set_tcp_nodelay(true);
    mHttp->set_payload_max_length(mSettings.MaxBodyBytes);
    mHttp->set_read_timeout(mSettings.TimeoutSeconds, 0);
    mHttp->set_write_timeout(mSettings.TimeoutSeconds, 0);
    mHttp->set_keep_alive_timeout(mSettings.KeepAliveSeconds);
    mHttp->set_keep_alive_max_count(1000);
    mHttp->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tNote = RequestNote{std::chrono::steady_clock::now(), {}, {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Answers that httplib makes itself (unknown route, body too large, bad
    // HTTP) get the same JSON error shape as the API's own.
    mHttp->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            Send(response, Failure(response.status, CodeForStatus(response.status), MessageForStatus(response.status)));
            return httplib::Server::HandlerResponse::Handled;
        }));
    mHttp->set_exception_handler([this](const httplib::Request&, httplib::Response& response, std::exception_ptr e) {
        std::string what = "unknown";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {}
        mLog.Error("handler_failed", {{"detail", what}});
        Send(response, Failure(500, "internal", "The backend could not complete the request; try again later"));
    });
    // Only the method, the path (no query), the outcome and the caller's
    // address and player id: never headers or bodies.
    mHttp->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tNote.Start).count();
        const std::string address = ClientAddress(request);
        mLog.Request({request.method, request.path, response.status, std::round(ms * 100) / 100, address,
                      tNote.Player, tNote.Code});
    });
}

ApiServer::~ApiServer() = default;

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

ApiServer::Reply ApiServer::Dispatch(const httplib::Request& request, Access access, const Handler& handler) {
    const std::string address = ClientAddress(request);
    if (mSettings.AddressPerSecond > 0 && !mAddresses.Take(address))
        return Failure(429, "rate_limited", "Too many requests from this address; slow down");
    Call call{request, Json(), {}, {}, address};
    if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
        if (!IsJsonType(request.get_header_value("Content-Type")))
            return Failure(415, "unsupported_media_type", "The request body must be application/json");
        call.Body = Json::parse(request.body, nullptr, false);
        if (call.Body.is_discarded()) return Failure(400, "malformed_json", "The request body is not valid JSON");
    }
    if (access == Access::Player) {
        call.Ticket = BearerToken(request);
        auto owner = mService.Authenticate(call.Ticket);
        if (!owner) return Failure(owner.Error());
        call.Player = owner.Value();
        tNote.Player = call.Player.PlayerId;
        if (mSettings.PlayerPerSecond > 0 && !mPlayers.Take(call.Player.PlayerId))
            return Failure(429, "rate_limited", "Too many requests from this player; slow down");
        BackendService::CheckedTicket checked(mService, call.Ticket, call.Player);
        return handler(call);
    } else if (access == Access::Operator) {
        if (mOperatorTokenHash.empty())
            return Failure(503, "not_configured", "No operator token is configured on this server");
        if (!mFailedLogins.HasToken(address))
            return Failure(429, "rate_limited", "Too many failed attempts from this address; wait");
        const auto given = CryptoUtil::Sha256Hex(BearerToken(request));
        if (!given || !CryptoUtil::ConstantTimeEquals(*given, mOperatorTokenHash)) {
            mFailedLogins.Take(address);
            return Failure(403, "forbidden", "The operator token is missing or wrong");
        }
    }
    return handler(call);
}

void ApiServer::Route(const std::string& method, const std::string& pattern, Access access, Handler handler) {
    auto serve = [this, access, handler = std::move(handler)](const httplib::Request& request,
                                                              httplib::Response& response) {
        Send(response, Dispatch(request, access, handler));
    };
    if (method == "GET")
        mHttp->Get(pattern, serve);
    else if (method == "POST")
        mHttp->Post(pattern, serve);
    else if (method == "PUT")
        mHttp->Put(pattern, serve);
    else if (method == "PATCH")
        mHttp->Patch(pattern, serve);
    else if (method == "DELETE")
        mHttp->Delete(pattern, serve);
}

Outcome<int> ApiServer::Bind() {
    if (IsTls() != !mSettings.TlsKeyFile.empty())
        return Fail(ErrorCode::NotConfigured, "TLS needs both a certificate and a key");
    if (!IsTls() && !IsLoopbackHost(mSettings.Host) && !mSettings.AllowPlainHttp)
        return Fail(ErrorCode::NotConfigured,
                    "Plain HTTP is only served on the loopback address; give --tls-cert "
                    "and --tls-key, or --allow-plain-http behind a TLS proxy");
    if (!mHttp->is_valid()) return Fail(ErrorCode::NotConfigured, "The TLS certificate or key cannot be used");
    int port = mSettings.Port;
    if (port == 0) {
        port = mHttp->bind_to_any_port(mSettings.Host);
        if (port < 0) return Fail(ErrorCode::NotConfigured, "Cannot listen on " + mSettings.Host);
    } else if (!mHttp->bind_to_port(mSettings.Host, port)) {
        return Fail(ErrorCode::NotConfigured,
                    "Cannot listen on " + mSettings.Host + ":" + std::to_string(port) + " (in use, or not allowed)");
    }
    return port;
}

void ApiServer::Run() { mHttp->listen_after_bind(); }

void ApiServer::Stop() { mHttp->stop(); }

}  // namespace server::http
