#pragma once
// The window build's Facebook client. There is no Facebook SDK on this
// platform, so this stand-in initialises at once with nobody logged in; a login
// reports a cancellation and queries and shares report that Facebook is not
// available, so the game's failure paths show honestly. Results run on the main
// thread, like a real client's.

#include "platform/FacebookClient.h"

namespace engine {

class FacebookStandIn : public FacebookClient {
public:
    static constexpr const char* kNotAvailable = "Facebook is not available on this device";

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return mInitialized; }
    void ActivateApp() override {}

    bool IsLoggedIn() const override { return false; }
    void LogOut() override {}
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> onDone) override;
    std::vector<std::string> CurrentPermissions() const override { return {}; }

    void API(const std::string& query, HttpMethod method,
             std::function<void(const FacebookGraphResult&)> onDone) override;

    void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                   const std::string& contentDescription, const std::string& photoUrl,
                   std::function<void(const FacebookShareResult&)> onDone) override;

private:
    bool mInitialized = false;
};

}  // namespace engine
