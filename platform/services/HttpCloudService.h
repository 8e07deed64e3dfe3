#pragma once
// Remote values and analytics on a vantorel-server. A fetch runs on a worker
// thread (GET /v1/remote-values with the backend login's session) and ends
// faulted when the server is down, slow or refuses; activation makes the last
// fetched set current. Analytics reports wait in a bounded queue on disk (the
// oldest are dropped when it is full) and go out in batches whenever the game
// is logged in and the server answers, also after a restart of either.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CloudService.h"
#include "platform/services/ServerConnection.h"
#include "platform/services/ServiceWorker.h"

namespace engine {

class HttpCloudService : public CloudService {
public:
    HttpCloudService(std::shared_ptr<ServerConnection> connection, std::filesystem::path queueFile,
                     std::size_t maxQueued = 5000);
    ~HttpCloudService() override;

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

    std::size_t QueuedReports() const;
    // Wakes the sender at once (tests; the sender also retries on its own).
    void SendNow();

private:
    void Queue(nlohmann::json item);
    void SaveQueue();  // under mQueueMutex
    void SendLoop();

    std::shared_ptr<ServerConnection> mConnection;
    std::filesystem::path mQueueFile;
    std::size_t mMaxQueued;

    mutable std::mutex mValuesMutex;
    std::map<std::string, ConfigValue> mFetched;
    std::map<std::string, ConfigValue> mActive;
    std::string mLastFetchStatus = "NoFetchYet";

    mutable std::mutex mQueueMutex;
    std::condition_variable mQueueWake;
    std::deque<nlohmann::json> mQueue;
    bool mStopping = false;
    bool mWakeNow = false;

    std::unique_ptr<ServiceWorker> mFetcher;
    std::thread mSender;
};

}  // namespace engine
