#pragma once
// A scriptable remote-configuration and analytics service, for tests and headless
// runs: a synchronous source behind the game's one asynchronous cloud client.
// Remote values live in three sets, as on the real service: the server's
// ("remote."), the last fetched, and the active one that reads see ("active.").
// A successful fetch copies the server set to the fetched one; ActivateFetched
// makes it active. Every report is recorded; nothing leaves the process.
//
// Configure(key, value) keys (besides the generic ones of ScriptedCalls):
//   operations: check fetch
//   status=NAME               what the readiness check answers: Available (default),
//                             UnavailableOther, UnavailableMissing, ... (DependencyStatusName)
//   fetch=ok|fail:MSG|cancel  a failing fetch is faulted with MSG (several split by '|')
//   remote.KEY=VALUE          a value on the server; "true"/"false" are booleans, whole
//                             numbers integers, other numbers doubles, "text:..." a text
//   noremote=KEY              removes a server value
//   active.KEY=VALUE          a value in the active set (as activated by an earlier fetch)

#include <map>
#include <string>
#include <vector>

#include "platform/script/ScriptedCalls.h"
#include "platform/CloudService.h"

namespace engine {

class FakeCloudService : private CloudSource, public CloudService {
public:
    FakeCloudService();

    void Configure(const std::string& key, const std::string& value);
    ScriptedCalls& Script() { return mScript; }
    // Every call and report, in order: check, fetch, activate, event, user_property, user_id, screen.
    const std::vector<CallRecord>& Calls() const { return mScript.Calls(); }
    // The analytics reports only.
    std::vector<CallRecord> Reports() const;

    static ConfigValue ParseValue(const std::string& text);

    DependencyStatus Status = DependencyStatus::Available;
    std::map<std::string, ConfigValue> ServerValues;

    void ActivateFetched() override;

private:
    DependencyStatus Check() override;
    Fetched Fetch() override;
    void Report(const AnalyticsReport& report) override;

    ScriptedCalls mScript;
};

}  // namespace engine
