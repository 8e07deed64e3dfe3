#pragma once
// The window build's remote-configuration and analytics service, on local files
// in the data folder:
//   remote-config.json   optional; an object of key -> value (true/false, numbers,
//                        texts). A fetch reads it; absent file: no values, so every
//                        typed read fails. An unreadable file faults the fetch.
//   analytics.jsonl      every report appended as one JSON object a line, flushed.
// The readiness check always succeeds. Completions run through engine::MainThread.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/CloudService.h"

namespace engine {

class FileCloudService : public CloudService {
public:
    // Files default to the data folder (Paths::DataFolder()).
    FileCloudService();
    FileCloudService(std::filesystem::path remoteConfigFile, std::filesystem::path analyticsFile);

    void CheckDependencies(std::function<void(DependencyStatus)> onDone) override;
    void FetchAsync(std::function<void(const FetchTask&)> onDone) override;
    std::string LastFetchStatus() const override;
    void ActivateFetched() override;
    ConfigValue GetValue(const std::string& key) const override;

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetUserId(const std::string& id) override;
    void SetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;

    // The remote values file's text as values; throws std::exception when it is unusable.
    static std::map<std::string, ConfigValue> ParseRemoteValues(const std::string& text);

    const std::filesystem::path& RemoteConfigFile() const { return mRemoteConfigFile; }
    const std::filesystem::path& AnalyticsFile() const { return mAnalyticsFile; }

private:
    void Append(const std::string& jsonLine);

    std::filesystem::path mRemoteConfigFile;
    std::filesystem::path mAnalyticsFile;
    std::map<std::string, ConfigValue> mFetched;
    std::map<std::string, ConfigValue> mActive;
    bool mFreshFetch = false;
    std::string mLastFetchStatus = "NoFetchYet";
    std::mutex mAppendMutex;
};

}  // namespace engine
