#pragma once
// The game's one asynchronous cloud client (remote values and analytics) over a
// synchronous source: a file in the data folder, a vantorel-server, or the
// scriptable fake. A fetch runs on a worker thread of its own (a source that
// answers at once in memory runs on the caller's thread instead, its answers
// delivered as it says); its end reaches the game on the main thread on a later
// frame, and only then does the fetched set change. Activation makes a fresh
// fetch current; typed reads see the active set. Reports go to the source at once.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/CloudService.h"
#include "platform/services/ServiceWorker.h"

namespace engine {

// One analytics report, whichever call made it.
struct AnalyticsReport {
    enum class Kind { Event, UserProperty, UserId, Screen };
    Kind What = Kind::Event;
    std::string Name;       // the event's, property's or screen's name
    std::string Parameter;  // an event's parameter, when it has one
    std::optional<AnalyticsValue> Value;  // that parameter's value
    std::string Text;       // a property's value, the user id, the screen's class
};

// What the cloud client asks of its source; each call answers at once.
class CloudSource {
public:
    struct Fetched {
        FetchTask Task;  // faulted or canceled: the values are not taken
        std::map<std::string, ConfigValue> Values;
    };

    virtual ~CloudSource() = default;
    virtual DependencyStatus Check() { return DependencyStatus::Available; }
    virtual Fetched Fetch() = 0;
    virtual void Report(const AnalyticsReport& report) = 0;
};

class AsyncCloudService : public CloudService {
public:
    // Brings an answer (of the operation "check" or "fetch") to the main thread later.
    using Delivery = ServiceCalls::Delivery;

    // Fetches on a worker; the fetch shows in flight (InFlight) until its end arrives.
    explicit AsyncCloudService(CloudSource& source);
    // No worker: `deliver` brings the answers of calls run on the caller's thread.
    AsyncCloudService(CloudSource& source, Delivery deliver);
    // Finishes a fetch under way (its end is still posted).
    ~AsyncCloudService() override;
    AsyncCloudService(const AsyncCloudService&) = delete;
    AsyncCloudService& operator=(const AsyncCloudService&) = delete;

    void CheckDependencies(std::function<void(DependencyStatus)> onDone) override;
    void FetchAsync(std::function<void(const FetchTask&)> onDone) override;
    std::string LastFetchStatus() const override { return mSets->LastFetchStatus; }
    void ActivateFetched() override;
    ConfigValue GetValue(const std::string& key) const override;

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetUserId(const std::string& id) override;
    void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;

protected:
    // Stops the worker: a derived class that is the source calls it first in its destructor.
    void StopWorker() { mCalls.Stop(); }
    // A value in the active set, as if activated by an earlier fetch.
    void SetActive(const std::string& key, ConfigValue value) { mSets->Active[key] = std::move(value); }

private:
    CloudSource& mSource;
    // Main-thread state, shared with the answers posted but not yet run.
    struct Sets {
        std::map<std::string, ConfigValue> Fetched;
        std::map<std::string, ConfigValue> Active;
        bool FreshFetch = false;
        std::string LastFetchStatus = "NoFetchYet";
    };
    std::shared_ptr<Sets> mSets = std::make_shared<Sets>();
    ServiceCalls mCalls;
};

}  // namespace engine
