/*
 * Fetches remote values and carries analytics reports to the game server. Report turns a call into
 * JSON and puts it in mQueue, which mQueueMutex guards together with the unwritten list and the
 * flags; the file behind it is appended to later, or rewritten whole when entries leave. The
 * sender thread takes batches from the front and removes them only after an answer. Fetch is apart
 * from all this and touches no queue state.
 */
#include "platform/services/HttpCloudService.h"

#include <fstream>

#include "contract/BackendSettings.h"
#include "contract/Wire.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Persistence.h"
#include "platform/services/RemoteBackend.h"

namespace engine {
namespace {

using Json = nlohmann::json;

ConfigValue ToConfig(const server::RemoteValue& value) {
    return std::visit([](const auto& v) { return ConfigValue(ConfigValue::Raw(v)); }, value);
}

// Stamped when reported, not when sent, as a report may wait on disk for long.
Json Stamped(const char* kind) { return Json{{"kind", kind}, {"time", FormatSortable(Clock::Now())}}; }

}  // namespace

HttpCloudService::HttpCloudService(std::shared_ptr<ServerConnection> connection, std::filesystem::path queueFile,
                                   std::size_t maxQueued)
    : CloudService(static_cast<CloudSource&>(*this)),
      mConnection(std::move(connection)),
      mRemote(std::make_unique<RemoteBackend>(mConnection)),
      mQueueFile(std::move(queueFile)),
      mMaxQueued(std::max<std::size_t>(maxQueued, 1)) {
    std::ifstream in(mQueueFile);
    for (std::string line; std::getline(in, line);) {
        auto item = Json::parse(line, nullptr, false);
        if (item.is_object()) mQueue.push_back(std::move(item));  // a torn last line is dropped
    }
    while (mQueue.size() > mMaxQueued) mQueue.pop_front();
    // Started last, when the queue is loaded; until then no sender touches it, so the loading
    // takes no lock.
    mSender = std::thread([this] { SendLoop(); });
}

HttpCloudService::~HttpCloudService() {
    StopWorker();  // a fetch under way still uses this source
    {
        std::lock_guard lock(mQueueMutex);
        mStopping = true;
    }
    mQueueWake.notify_all();
    mSender.join();
}

CloudSource::Fetched HttpCloudService::Fetch() {
    Fetched fetched;
    auto values = mRemote->GetRemoteValues({});
    if (values) {
        for (const auto& [key, value] : values.Value().Values) fetched.Values[key] = ToConfig(value);
    } else {
        fetched.Task.IsFaulted = true;
        fetched.Task.InnerExceptionMessages.push_back(values.Error().Message);
    }
    return fetched;
}

void HttpCloudService::Report(const AnalyticsReport& r) {
    Json item;
    switch (r.What) {
        case AnalyticsReport::Kind::Event:
            item = Stamped("event");
            item["name"] = r.Name;
            // A report without a value gets neither key. With Parameter level and a Value of 3 the
            // item gains "parameter": "level" and "value": 3, a number and not a text.
            if (r.Value) {
                item["parameter"] = r.Parameter;
                std::visit([&](const auto& v) { item["value"] = v; }, *r.Value);
            }
            break;
        case AnalyticsReport::Kind::UserProperty:
            item = Stamped("user_property");
            item["name"] = r.Name;
            item["value"] = r.Text;
            break;
        case AnalyticsReport::Kind::UserId:
            item = Stamped("user_id");
            item["value"] = r.Text;
            break;
        case AnalyticsReport::Kind::Screen:
            item = Stamped("screen");
            item["name"] = r.Name;
            item["screen_class"] = r.Text;
            break;
    }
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
    bool append = false;
    {
        std::lock_guard lock(mQueueMutex);
        mQueue.push_back(std::move(item));
        // A full queue drops its oldest report, and an append cannot take a line out of the file,
        // so the whole file is written anew.
        if (mQueue.size() > mMaxQueued) {
            mQueue.pop_front();
            SaveQueue();
        } else {
            mUnwritten.push_back(mQueue.back());
            // Only the first unwritten report asks for an append; those that follow before it runs
            // are written by it too.
            append = mUnwritten.size() == 1;
        }
    }
    mQueueWake.notify_all();
    // Outside the lock, as AppendUnwritten takes the same mutex.
    if (append) Persistence::Later([this] { AppendUnwritten(); });
}

void HttpCloudService::AppendUnwritten() {
    std::lock_guard lock(mQueueMutex);
    if (mUnwritten.empty()) return;
    std::ofstream out(mQueueFile, std::ios::app);
    // Replacing invalid UTF-8 keeps dump from throwing on it; without indent each report stays on
    // one line, as the loading expects.
    for (const Json& item : mUnwritten) out << item.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    mUnwritten.clear();
}

void HttpCloudService::SaveQueue() {
    // The whole queue holds these too; a later append would write them twice.
    mUnwritten.clear();
    const auto partial = std::filesystem::path(mQueueFile.string() + ".partial");
    {
        // The inner block closes the stream before the rename, so buffered text is written out
        // first.
        std::ofstream out(partial, std::ios::trunc);
        for (const auto& item : mQueue) out << item.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(partial, mQueueFile, ec);
}

bool HttpCloudService::KeepsBatch(server::ErrorCode code) {
    switch (code) {
        case server::ErrorCode::NotAuthenticated:  // logged out or the session ended: sent again after the login
        case server::ErrorCode::RateLimited:
        case server::ErrorCode::Unavailable:
        case server::ErrorCode::NotConfigured:
        case server::ErrorCode::Internal: return true;
        default: return false;  // a batch the server refuses as wrong would be refused forever
    }
}

void HttpCloudService::SendLoop() {
    // A backend of its own, not shared with Fetch, which runs on another thread.
    RemoteBackend remote(mConnection);
    auto pause = std::chrono::seconds(1);
    std::unique_lock lock(mQueueMutex);
    while (!mStopping) {
        mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow || !mQueue.empty(); });
        mWakeNow = false;
        if (mStopping) break;
        if (mQueue.empty() || !mConnection->HasSession()) {
            pause = std::chrono::seconds(1);
            // Leaves out the queue test of the wait above, which a waiting report would satisfy at
            // once, making the loop spin.
            if (!mQueue.empty()) mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow; });
            continue;
        }
        const std::size_t count =
            std::min<std::size_t>(mQueue.size(), static_cast<std::size_t>(server::BackendLimits::MaxAnalyticsPerBatch));
        Json items = Json::array();
        // Copied, not moved: the batch stays queued until it is answered, so a failed send can be
        // repeated.
        for (std::size_t i = 0; i < count; ++i) items.push_back(mQueue[i]);
        // The request may take seconds, and Report must not wait for it.
        lock.unlock();
        auto batch = server::wire::ReadAnalytics(Json{{"items", items}});
        auto answer = batch ? remote.RecordAnalytics({}, batch.Value())
                            : server::Outcome<server::AnalyticsResponse>(batch.Error());
        lock.lock();
        if (answer || !KeepsBatch(answer.Error().Code)) {
            if (!answer) Log::Warning("Game server: analytics refused and dropped: " + answer.Error().Message);
            for (std::size_t i = 0; i < count && !mQueue.empty(); ++i) mQueue.pop_front();
            SaveQueue();
            pause = std::chrono::seconds(1);
        } else {
            // Failures in a row pause for 2, 4, 8, 16 and 32 seconds and then 60 each time, until
            // a batch is accepted or dropped. SendNow or the destructor cuts a pause short.
            pause = std::min<std::chrono::seconds>(pause * 2, std::chrono::seconds(60));
            mQueueWake.wait_for(lock, pause, [&] { return mStopping || mWakeNow; });
            mWakeNow = false;
        }
    }
}

}  // namespace engine
