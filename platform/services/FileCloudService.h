#pragma once
// The window build's remote-configuration and analytics service, on local files
// in the data folder:
//   remote-config.json   optional; an object of key -> value (true/false, numbers,
//                        texts). A fetch reads it; absent file: no values, so every
//                        typed read fails. An unreadable file faults the fetch.
//   analytics.jsonl      every report appended as one JSON object a line, flushed.
// The readiness check always succeeds. Completions arrive on the next frame.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/CloudService.h"

namespace engine {

class FileCloudService : private CloudSource, public CloudService {
public:
    // Files default to the data folder (Paths::DataFolder()).
    FileCloudService();
    FileCloudService(std::filesystem::path remoteConfigFile, std::filesystem::path analyticsFile);

    // The remote values file's text as values; throws std::exception when it is unusable.
    static std::map<std::string, ConfigValue> ParseRemoteValues(const std::string& text);

    const std::filesystem::path& RemoteConfigFile() const { return mRemoteConfigFile; }
    const std::filesystem::path& AnalyticsFile() const { return mAnalyticsFile; }

private:
    Fetched Fetch() override;
    void Report(const AnalyticsReport& report) override;
    void Append(const std::string& jsonLine);

    std::filesystem::path mRemoteConfigFile;
    std::filesystem::path mAnalyticsFile;
    std::mutex mAppendMutex;
};

}  // namespace engine
