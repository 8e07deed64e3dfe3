#include "platform/services/ServerConnection.h"

#include <cctype>

#include "contract/Wire.h"
#include "platform/Log.h"

namespace engine {

namespace {
// "host", "host:port", "[v6]:port" -> the host.
std::string HostOf(const std::string& authority) {
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(std::string host) {
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8, written as four decimal parts.
    int parts = 0;
    int first = -1;
    std::size_t i = 0;
    while (i < host.size()) {
        std::size_t j = i;
        int value = 0;
        while (j < host.size() && j - i < 4 && std::isdigit(static_cast<unsigned char>(host[j])))
            value = value * 10 + (host[j++] - '0');
        if (j == i || value > 255) return false;
        if (first < 0) first = value;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
        if (i == host.size()) return false;
    }
    return parts == 4 && first == 127;
}
}  // namespace

std::shared_ptr<ServerConnection> ServerConnection::Create(const std::string& url, std::string& error) {
    const bool http = url.rfind("http://", 0) == 0;
    const bool https = url.rfind("https://", 0) == 0;
    const std::size_t hostStart = http ? 7 : https ? 8 : 0;
    if (hostStart == 0 || url.size() <= hostStart) {
        error = "The game server address must start with http:// or https:// (got \"" + url + "\")";
        return nullptr;
    }
    std::string trimmed = url;
    while (trimmed.size() > hostStart && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed.find('/', hostStart) != std::string::npos) {
        error = "The game server address must be scheme://host[:port] with no path (got \"" + url + "\")";
        return nullptr;
    }
    if (http && !IsLoopbackHost(HostOf(trimmed.substr(hostStart)))) {
        // A session ticket and receipts in clear text over a network: only this machine may be spoken to so.
        error = "The game server address must use https:// unless the server is on this machine (got \"" + url +
                "\")";
        return nullptr;
    }
    return std::shared_ptr<ServerConnection>(new ServerConnection(trimmed));
}

std::unique_ptr<HttpChannel> ServerConnection::MakeClient() const {
    return MakeHttpChannel(mUrl, ConnectTimeout, ReadTimeout);
}

void ServerConnection::SetSession(const server::LoginRequest& login, const std::string& ticket) {
    std::lock_guard lock(mMutex);
    mLogin = login;
    mTicket = ticket;
}

bool ServerConnection::HasSession() const {
    std::lock_guard lock(mMutex);
    return !mTicket.empty();
}

ServerConnection::~ServerConnection() {
    {
        std::lock_guard lock(mFlightMutex);
        mStopWatch = true;
    }
    mFlightWake.notify_all();
    if (mWatchdog.joinable()) mWatchdog.join();
}

void ServerConnection::CancelAll(std::chrono::milliseconds grace) {
    mCancelled = true;
    {
        std::lock_guard lock(mFlightMutex);
        mQuitBy = std::chrono::steady_clock::now() + grace;
        for (auto& [channel, deadline] : mInFlight) deadline = std::min(deadline, mQuitBy);
    }
    mFlightWake.notify_all();
}

void ServerConnection::Track(HttpChannel* channel, std::chrono::steady_clock::time_point deadline) {
    std::lock_guard lock(mFlightMutex);
    mInFlight[channel] = std::min(deadline, mQuitBy);
    mTimedOut.erase(channel);
    if (!mWatchdog.joinable()) mWatchdog = std::thread([this] { Watch(); });
    mFlightWake.notify_all();
}

// Stops each request at its deadline; sleeps while none is in flight.
void ServerConnection::Watch() {
    std::unique_lock lock(mFlightMutex);
    while (!mStopWatch) {
        if (mInFlight.empty()) {
            mFlightWake.wait(lock, [&] { return mStopWatch || !mInFlight.empty(); });
            continue;
        }
        auto next = std::chrono::steady_clock::time_point::max();
        for (const auto& [channel, deadline] : mInFlight) next = std::min(next, deadline);
        mFlightWake.wait_until(lock, next);
        const auto now = std::chrono::steady_clock::now();
        for (auto& [channel, deadline] : mInFlight) {
            if (deadline > now || mTimedOut[channel]) continue;
            mTimedOut[channel] = true;
            channel->Stop();
        }
    }
}

server::ErrorCode ServerConnection::CodeOfStatus(int status, server::ErrorCode named) {
    if (status == 401) return server::ErrorCode::NotAuthenticated;
    if (status == 429) return server::ErrorCode::RateLimited;
    // Our server names a code in every refusal, so a page without one came from something in between (a proxy, a
    // captive portal). Only a refused size is sure to be refused again; anything else may pass on another network,
    // so what the game keeps (timed records, analytics) stays kept.
    if ((status == 413 || status == 414 || status == 431) && named == server::ErrorCode::Internal)
        return server::ErrorCode::InvalidRequest;
    return named;
}

ServerConnection::Answer ServerConnection::Once(HttpChannel& client, const std::string& method,
                                                const std::string& path, const std::optional<nlohmann::json>& body,
                                                const std::string& ticket) {
    Answer answer;
    bool late = false;
    {
        std::lock_guard lock(mFlightMutex);
        late = std::chrono::steady_clock::now() >= mQuitBy;
    }
    if (late) {
        answer.Problem = "The game is quitting; the request was not sent";
        answer.Code = server::ErrorCode::Unavailable;
        return answer;
    }
    const std::string text = body ? body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "";
    Track(&client, std::chrono::steady_clock::now() + TotalTimeout);
    const HttpChannel::Reply reply = client.Exchange(method, path, ticket.empty() ? "" : "Bearer " + ticket, text);
    bool timedOut = false;
    {
        std::lock_guard lock(mFlightMutex);
        mInFlight.erase(&client);
        timedOut = mTimedOut[&client];
        mTimedOut.erase(&client);
    }
    if (!reply.Answered) {
        answer.Problem = mCancelled && timedOut ? "The game is quitting; the request was ended"
                         : timedOut             ? "The game server did not answer in time"
                                                : reply.Problem;
        answer.Code = server::ErrorCode::Unavailable;
        return answer;
    }
    answer.Status = reply.Status;
    answer.Body = nlohmann::json::parse(reply.Body, nullptr, false);
    if (answer.Body.is_discarded()) answer.Body = nullptr;
    if (!answer.Ok()) {
        if (auto error = server::wire::ReadError(answer.Body)) {
            answer.Problem = error->Message;
            answer.Code = error->Code;
        } else {
            answer.Problem = "The game server answered HTTP " + std::to_string(answer.Status);
        }
        answer.Code = CodeOfStatus(answer.Status, answer.Code);
    }
    return answer;
}

ServerConnection::Answer ServerConnection::Send(HttpChannel& client, const std::string& method,
                                                const std::string& path, const std::optional<nlohmann::json>& body,
                                                bool withTicket) {
    std::string ticket;
    std::optional<server::LoginRequest> login;
    {
        std::lock_guard lock(mMutex);
        ticket = mTicket;
        login = mLogin;
    }
    if (withTicket && ticket.empty()) {
        Answer none;
        none.Problem = "Not logged in";
        none.Code = server::ErrorCode::NotAuthenticated;
        return none;
    }
    Answer answer = Once(client, method, path, body, withTicket ? ticket : "");
    if (!withTicket || answer.Status != 401 || !login) return answer;

    Log::Info("Game server: the session ended; logging in again");
    Answer relogin = Once(client, "POST", server::route::Login, server::wire::ToJson(*login), "");
    auto response = relogin.Ok() ? server::wire::ReadLoginResponse(relogin.Body)
                                 : server::Outcome<server::LoginResponse>(server::Fail(relogin.Code, relogin.Problem));
    if (!response) return answer;
    {
        std::lock_guard lock(mMutex);
        if (mTicket == ticket) mTicket = response.Value().SessionTicket;
        ticket = mTicket;
    }
    return Once(client, method, path, body, ticket);
}

}  // namespace engine
