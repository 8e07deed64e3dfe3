#pragma once
// The social-network client: initialisation and app activation, login with read
// permissions, logout, a Graph query, a link share. Callbacks run on the main thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

struct FacebookLoginResult {
    bool Cancelled = false;
    std::string Error;
};

struct FacebookGraphResult {
    std::string Error;                                    // empty on success
    std::map<std::string, std::string> ResultDictionary;  // field -> value as text
};

struct FacebookShareResult {
    bool Cancelled = false;
    std::string Error;  // empty on success
};

enum class HttpMethod { GET, POST, DELETE };

class FacebookClient {
public:
    virtual ~FacebookClient() = default;

    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual void LogOut() = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const FacebookLoginResult&)> onDone) = 0;
    // Permissions granted to the current access token.
    virtual std::vector<std::string> CurrentPermissions() const = 0;

    virtual void API(const std::string& query, HttpMethod method,
                     std::function<void(const FacebookGraphResult&)> onDone) = 0;

    virtual void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                           const std::string& contentDescription, const std::string& photoUrl,
                           std::function<void(const FacebookShareResult&)> onDone) = 0;
};

}  // namespace engine
