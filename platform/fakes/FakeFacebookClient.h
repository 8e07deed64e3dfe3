#pragma once
// A scriptable Facebook client for tests and headless runs; answers through
// engine::MainThread.
//
// Configure(key, value) keys (besides the generic ones of ScriptedCalls):
//   operations: init login api share
//   login=ok|cancel|fail:MSG   outcome of a login (ok logs the player in)
//   api=ok|fail:MSG            outcome of a Graph query
//   share=ok|cancel|fail:MSG   outcome of a link share
//   logged_in=true|false       whether a player is logged in now
//   permissions=a,b            permissions a login grants (default public_profile)
//   name=TEXT  id=TEXT  email=TEXT   the profile fields a Graph query returns

#include <map>
#include <string>
#include <vector>

#include "platform/FacebookClient.h"
#include "platform/script/ScriptedCalls.h"

namespace engine {

class FakeFacebookClient : public FacebookClient {
public:
    FakeFacebookClient();
    void Configure(const std::string& key, const std::string& value);
    ScriptedCalls& Script() { return mScript; }
    const std::vector<CallRecord>& Calls() const { return mScript.Calls(); }

    std::vector<std::string> GrantedPermissions{"public_profile"};
    std::map<std::string, std::string> Profile{
        {"id", "10001"}, {"name", "Fake Player"}, {"email", "player@example.org"}};
    bool LoggedIn = false;
    int ActivateAppCount = 0;

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return mInitialized; }
    void ActivateApp() override;
    bool IsLoggedIn() const override { return LoggedIn; }
    void LogOut() override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> onDone) override;
    std::vector<std::string> CurrentPermissions() const override;
    void API(const std::string& query, HttpMethod method,
             std::function<void(const FacebookGraphResult&)> onDone) override;
    void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                   const std::string& contentDescription, const std::string& photoUrl,
                   std::function<void(const FacebookShareResult&)> onDone) override;

private:
    ScriptedCalls mScript;
    bool mInitialized = false;
    std::vector<std::string> mTokenPermissions;
};

}  // namespace engine
