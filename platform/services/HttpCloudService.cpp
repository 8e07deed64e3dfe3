#include "platform/services/HttpCloudService.h"

#include <fstream>

#include "contract/BackendSettings.h"
#include "contract/Routes.h"
#include "contract/Wire.h"
#include "platform/Clock.h"
#include "platform/InFlight.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {
namespace {

using Json = nlohmann::json;

ConfigValue ToConfig(const server::RemoteValue& value) {
    return std::visit([](const auto& v) { return ConfigValue(ConfigValue::Raw(v)); }, value);
}

Json Report(const char* kind) { return Json{{"kind", kind}, {"time", FormatSortable(Clock::Now())}}; }

}  // namespace

HttpCloudService::HttpCloudService(std::shared_ptr<ServerConnection> connection, std::filesystem::path queueFile,
                                   std::size_t maxQueued)
    : mConnection(std::move(connection)),
      mQueueFile(std::move(queueFile)),
      mMaxQueued(std::max<std::size_t>(maxQueued, 1)) {
    std::ifstream in(mQueueFile);
    for (std::string line; std::getline(in, line);) {
        auto item = Json::parse(line, nullptr, false);
        if (item.is_object()) mQueue.push_back(std::move(item));  // a torn last line is dropped
    }
    while (mQueue.size() > mMaxQueued) mQueue.pop_front();
    mFetcher = std::make_unique<ServiceWorker>();
    mSender = std::thread([this] { SendLoop(); });
}

HttpCloudService::~HttpCloudService() {
    {
        std::lock_guard lock(mQueueMutex);
        mStopping = true;
    }
    mQueueWake.notify_all();
    mSender.join();
    mFetcher.reset();
}

void HttpCloudService::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    // Nothing to install: a server that is down shows as a faulted fetch.
    MainThread::Post([onDone = std::move(onDone)] {
        if (onDone) onDone(DependencyStatus::Available);
    });
}

void HttpCloudService::FetchAsync(std::function<void(const FetchTask&)> onDone) {
    const std::uint64_t request = InFlight::Begin("cloud fetch");
    mFetcher->Post([this, request, onDone = std::move(onDone)] {
        FetchTask task;
        auto client = mConnection->MakeClient();
        auto answer = mConnection->Send(*client, "GET", server::route::RemoteValues, std::nullopt);
        auto values = answer.Ok()
                          ? server::wire::ReadRemoteValues(answer.Body)
                          : server::Outcome<server::RemoteValuesResponse>(server::Fail(answer.Code, answer.Problem));
        {
            std::lock_guard lock(mValuesMutex);
            if (values) {
                mFetched.clear();
                for (const auto& [key, value] : values.Value().Values) mFetched[key] = ToConfig(value);
                mLastFetchStatus = "Success";
            } else {
                task.IsFaulted = true;
                task.InnerExceptionMessages.push_back(values.Error().Message);
                mLastFetchStatus = "Failure";
            }
        }
        MainThread::Post([onDone, task, request] {
            InFlight::End(request);
            if (onDone) onDone(task);
        });
    });
}

std::string HttpCloudService::LastFetchStatus() const {
    std::lock_guard lock(mValuesMutex);
    return mLastFetchStatus;
}

void HttpCloudService::ActivateFetched() {
    std::lock_guard lock(mValuesMutex);
    mActive = mFetched;
}

ConfigValue HttpCloudService::GetValue(const std::string& key) const {
    std::lock_guard lock(mValuesMutex);
    auto it = mActive.find(key);
    return it == mActive.end() ? ConfigValue() : it->second;
}

void HttpCloudService::LogEvent(const std::string& name) {
    Json item = Report("event");
    item["name"] = name;
    Queue(std::move(item));
}

void HttpCloudService::LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) {
    Json item = Report("event");
    item["name"] = name;
    item["parameter"] = parameter;
    std::visit([&](const auto& v) { item["value"] = v; }, value);
    Queue(std::move(item));
}

void HttpCloudService::SetUserProperty(const std::string& name, const std::string& value) {
    Json item = Report("user_property");
    item["name"] = name;
    item["value"] = value;
    Queue(std::move(item));
}

void HttpCloudService::SetUserId(const std::string& id) {
    Json item = Report("user_id");
    item["value"] = id;
    Queue(std::move(item));
}

void HttpCloudService::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    Json item = Report("screen");
    item["name"] = screenName;
    item["screen_class"] = screenClass;
    Queue(std::move(item));
}

std::size_t HttpCloudService::QueuedReports() const {
    std::lock_guard lock(mQueueMutex);
    return mQueue.size();
}

void HttpCloudService::SendNow() {
    {
        std::lock_guard lock(mQueueMutex);
        mWakeNow = true;
    }
    mQueueWake.notify_all();
}

void HttpCloudService::Queue(Json item) {
    {
        std::lock_guard lock(mQueueMutex);
        mQueue.push_back(std::move(item));
        if (mQueue.size() > mMaxQueued) {
            mQueue.pop_front();
            SaveQueue();
        } else {
            std::ofstream out(mQueueFile, std::ios::app);
            out << mQueue.back().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        }
    }
    mQueueWake.notify_all();
}

void HttpCloudService::SaveQueue() {
    const auto partial = std::filesystem::path(mQueueFile.string() + ".partial");
    {
        std::ofstream out(partial, std::ios::trunc);
        for (const auto& item : mQueue) out << item.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(partial, mQueueFile, ec);
}

void HttpCloudService::SendLoop() {
    auto client = mConnection->MakeClient();
    auto pause = std::chrono::seconds(1);
    std::unique_lock lock(mQueueMutex);
    while (!mStopping) {
        mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow || !mQueue.empty(); });
        mWakeNow = false;
        if (mStopping) break;
        if (mQueue.empty() || !mConnection->HasSession()) {
            pause = std::chrono::seconds(1);
            if (!mQueue.empty()) mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow; });
            continue;
        }
        const std::size_t count =
            std::min<std::size_t>(mQueue.size(), static_cast<std::size_t>(server::BackendLimits::MaxAnalyticsPerBatch));
        Json items = Json::array();
        for (std::size_t i = 0; i < count; ++i) items.push_back(mQueue[i]);
        lock.unlock();
        auto answer = mConnection->Send(*client, "POST", server::route::Analytics, Json{{"items", items}});
        lock.lock();
        // A batch the server refuses as wrong would be refused forever: it is dropped.
        const bool settled = answer.Ok() || (answer.Status >= 400 && answer.Status < 500 && answer.Status != 401 &&
                                             answer.Status != 429);
        if (settled) {
            if (!answer.Ok()) Log::Warning("Game server: analytics refused and dropped: " + answer.Problem);
            for (std::size_t i = 0; i < count && !mQueue.empty(); ++i) mQueue.pop_front();
            SaveQueue();
            pause = std::chrono::seconds(1);
        } else {
            pause = std::min<std::chrono::seconds>(pause * 2, std::chrono::seconds(60));
            mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow; });
            mWakeNow = false;
        }
    }
}

}  // namespace engine
