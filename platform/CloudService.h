#pragma once
// The remote-configuration and analytics service: a readiness (dependency) check,
// fetch-and-activate of remote values with typed reads, and reports (events, user
// properties, user id, current screen). Completion callbacks run on the main
// thread (implementations post through MainThread).

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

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

class CloudService {
public:
    virtual ~CloudService() = default;

    // Readiness.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> onDone) = 0;

    // Remote configuration.
    virtual void FetchAsync(std::function<void(const FetchTask&)> onDone) = 0;
    virtual std::string LastFetchStatus() const = 0;  // "Success", "Failure", "Pending"
    virtual void ActivateFetched() = 0;
    virtual ConfigValue GetValue(const std::string& key) const = 0;

    // Analytics.
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
};

}  // namespace engine
