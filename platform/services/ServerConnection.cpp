#include "platform/services/ServerConnection.h"

#include "contract/Wire.h"
#include "platform/Log.h"

namespace engine {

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

ServerConnection::Answer ServerConnection::Once(HttpChannel& client, const std::string& method,
                                                const std::string& path, const std::optional<nlohmann::json>& body,
                                                const std::string& ticket) {
    const std::string text = body ? body->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "";
    const HttpChannel::Reply reply = client.Exchange(method, path, ticket.empty() ? "" : "Bearer " + ticket, text);
    Answer answer;
    if (!reply.Answered) {
        answer.Problem = reply.Problem;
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
        if (answer.Status == 401) answer.Code = server::ErrorCode::NotAuthenticated;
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
    Answer relogin = Once(client, "POST", "/v1/login", server::wire::ToJson(*login), "");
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

std::string UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace engine
