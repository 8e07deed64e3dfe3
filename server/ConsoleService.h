#pragma once
// The operator console: its pages under /console/ and its JSON API under
// /v1/console/, answered from plain request data so that any HTTP front end can
// pass requests in. Sign-in takes the operator token; the session lives in an
// HttpOnly, SameSite=Strict cookie (Secure under TLS) and every state-changing
// request must carry the session's CSRF token. Nothing but the sign-in page and
// its two files answers without a session.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class ConsoleStore;

struct ConsoleRequest {
    std::string Method;  // "GET", "POST", ...
    std::string Path;    // without the query
    std::map<std::string, std::string> Query;
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
    std::string RemoteAddress;
    bool Tls = false;
};

struct ConsoleResponse {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
};

struct ConsoleSettings {
    // The secret that signs an operator in; empty: the console refuses every sign-in.
    std::string OperatorToken;
    std::chrono::seconds SessionIdle{std::chrono::minutes(30)};
    std::chrono::seconds SessionMax{std::chrono::hours(12)};
    std::size_t MaxSessions = 64;
    int FailedSignInsPerMinute = 5;  // per address (behind a trusted proxy, the forwarded client's)
    // From all addresses together: many addresses cannot try many tokens, at the
    // cost of refusing every sign-in for up to a minute during such a flood.
    int FailedSignInsPerMinuteInAll = 30;
    // A name's look-alike form, as the backend's setting of that name: renames and
    // operator names that look like another are refused. Empty: not compared.
    std::function<std::string(std::string_view)> NameSkeleton;
    // Tests set the clock.
    std::function<std::chrono::system_clock::time_point()> Now = [] { return std::chrono::system_clock::now(); };
};

class ConsoleService {
public:
    // Everything of the console, the published remote values too, is in `store`.
    ConsoleService(ConsoleSettings settings, std::unique_ptr<ConsoleStore> store);
    ~ConsoleService();
    ConsoleService(const ConsoleService&) = delete;
    ConsoleService& operator=(const ConsoleService&) = delete;
    // A new operator token (a reload); signed-in operators stay signed in.
    void SetOperatorToken(std::string token);

    ConsoleResponse Handle(const ConsoleRequest& request);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace server
