#pragma once
// The remote-configuration and analytics service: a readiness (dependency)
// check, fetch-and-activate of remote values with typed reads, and reports
// (events, user properties, user id, current screen). It is the game's one
// asynchronous cloud client over a synchronous source (a file in the data
// folder, a vantorel-server, the scriptable fake): a fetch runs on a worker
// thread of its own (a source that answers at once in memory runs on the
// caller's thread instead, its answers delivered as it says); its end reaches
// the game on the main thread on a later frame, and only then does the fetched
// set change. Activation makes a fresh fetch current; typed reads see the
// active set. Reports go to the source at once.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/ServiceWorker.h"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// The end state of a fetch.
struct FetchTask {
    bool IsCanceled = false;
    bool IsFaulted = false;
    std::vector<std::string> InnerExceptionMessages;  // when faulted
};

// Thrown by a typed read that the value cannot answer (no value, or the wrong kind).
class ConfigReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One remote value as the service holds it. An undefined key holds nothing, and
// every typed read of it fails.
class ConfigValue {
public:
    using Raw = std::variant<bool, std::int64_t, double, std::string>;

    ConfigValue() = default;
    explicit ConfigValue(Raw raw) : mRaw(std::move(raw)) {}

    bool HasValue() const { return mRaw.has_value(); }
    const std::optional<Raw>& RawValue() const { return mRaw; }

    // Numbers read as numbers; texts are parsed whole ("12", "0.5", "true").
    double DoubleValue() const;
    bool BooleanValue() const;
    std::int64_t LongValue() const;
    std::string StringValue() const;

private:
    std::optional<Raw> mRaw;
};

using AnalyticsValue = std::variant<std::string, std::int32_t, double>;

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

class CloudService {
public:
    // Brings an answer (of the operation "check" or "fetch") to the main thread later.
    using Delivery = ServiceCalls::Delivery;

    // Fetches on a worker; the fetch shows in flight (InFlight) until its end arrives.
    explicit CloudService(CloudSource& source);
    // No worker: `deliver` brings the answers of calls run on the caller's thread.
    CloudService(CloudSource& source, Delivery deliver);
    // Finishes a fetch under way (its end is still posted).
    virtual ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    void CheckDependencies(std::function<void(DependencyStatus)> onDone);
    void FetchAsync(std::function<void(const FetchTask&)> onDone);
    std::string LastFetchStatus() const { return mSets->LastFetchStatus; }
    virtual void ActivateFetched();
    ConfigValue GetValue(const std::string& key) const;

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value);
    void SetUserProperty(const std::string& name, const std::string& value);
    void SetUserId(const std::string& id);
    void SetCurrentScreen(const std::string& screenName, const std::string& screenClass);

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
