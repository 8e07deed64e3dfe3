#pragma once
// Remote values and analytics on a vantorel-server. A fetch runs on the cloud
// client's worker (the backend's remote values call, with the backend login's
// session) and ends faulted when the server is down, slow or refuses. Analytics reports wait in a bounded queue on disk (the
// oldest are dropped when it is full) and go out in batches whenever the game
// is logged in and the server answers, also after a restart of either.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CloudService.h"
#include "platform/services/ServerConnection.h"

namespace engine {

class RemoteBackend;

class HttpCloudService : private CloudSource, public CloudService {
public:
    HttpCloudService(std::shared_ptr<ServerConnection> connection, std::filesystem::path queueFile,
                     std::size_t maxQueued = 5000);
    ~HttpCloudService() override;

    std::size_t QueuedReports() const;
    // Wakes the sender at once (tests; the sender also retries on its own).
    void SendNow();
    // Whether a batch the server did not take is kept to be sent again (else it is dropped).
    static bool KeepsBatch(server::ErrorCode code);

private:
    Fetched Fetch() override;  // on the client's worker
    void Report(const AnalyticsReport& report) override;
    void Queue(nlohmann::json item);
    void SaveQueue();  // under mQueueMutex
    void AppendUnwritten();
    void SendLoop();

    std::shared_ptr<ServerConnection> mConnection;
    std::unique_ptr<RemoteBackend> mRemote;  // the fetches'
    std::filesystem::path mQueueFile;
    std::size_t mMaxQueued;

    mutable std::mutex mQueueMutex;
    std::condition_variable mQueueWake;
    std::deque<nlohmann::json> mQueue;
    // Queued reports not yet appended to the file (it is appended through
    // Persistence::Later); a whole save of the queue writes them too.
    std::vector<nlohmann::json> mUnwritten;
    bool mStopping = false;
    bool mWakeNow = false;

    std::thread mSender;
};

}  // namespace engine
