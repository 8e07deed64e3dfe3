#include "platform/services/AsyncCloudService.h"

#include "platform/InFlight.h"
#include "platform/MainThread.h"

namespace engine {

AsyncCloudService::AsyncCloudService(CloudSource& source)
    : mSource(source), mWorker(std::make_unique<ServiceWorker>()) {}

AsyncCloudService::AsyncCloudService(CloudSource& source, Delivery deliver)
    : mSource(source), mDeliver(std::move(deliver)) {}

AsyncCloudService::~AsyncCloudService() { mWorker.reset(); }

void AsyncCloudService::Deliver(const char* name, std::uint64_t request, std::function<void()> answer) {
    if (mDeliver) return mDeliver(name, std::move(answer));
    MainThread::Post([request, answer = std::move(answer)] {
        if (request) InFlight::End(request);
        answer();
    });
}

void AsyncCloudService::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    const DependencyStatus status = mSource.Check();
    Deliver("check", 0, [onDone = std::move(onDone), status] {
        if (onDone) onDone(status);
    });
}

void AsyncCloudService::FetchAsync(std::function<void(const FetchTask&)> onDone) {
    mSets->LastFetchStatus = "Pending";
    // The fetched set changes on the main thread, when the game hears of the end.
    auto end = [sets = mSets, onDone = std::move(onDone)](const CloudSource::Fetched& fetched) {
        return [sets, onDone, fetched] {
            if (!fetched.Task.IsFaulted && !fetched.Task.IsCanceled) {
                sets->Fetched = fetched.Values;
                sets->FreshFetch = true;
                sets->LastFetchStatus = "Success";
            } else {
                sets->LastFetchStatus = "Failure";
            }
            if (onDone) onDone(fetched.Task);
        };
    };
    if (!mWorker) return Deliver("fetch", 0, end(mSource.Fetch()));
    const std::uint64_t request = InFlight::Begin("cloud fetch");
    mWorker->Post([this, request, end] { Deliver("fetch", request, end(mSource.Fetch())); });
}

void AsyncCloudService::ActivateFetched() {
    if (!mSets->FreshFetch) return;  // nothing new: the active set stays
    mSets->Active = mSets->Fetched;
    mSets->FreshFetch = false;
}

ConfigValue AsyncCloudService::GetValue(const std::string& key) const {
    auto it = mSets->Active.find(key);
    return it == mSets->Active.end() ? ConfigValue() : it->second;
}

void AsyncCloudService::LogEvent(const std::string& name) {
    mSource.Report({AnalyticsReport::Kind::Event, name, {}, std::nullopt, {}});
}

void AsyncCloudService::LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) {
    mSource.Report({AnalyticsReport::Kind::Event, name, parameter, value, {}});
}

void AsyncCloudService::SetUserProperty(const std::string& name, const std::string& value) {
    mSource.Report({AnalyticsReport::Kind::UserProperty, name, {}, std::nullopt, value});
}

void AsyncCloudService::SetUserId(const std::string& id) {
    mSource.Report({AnalyticsReport::Kind::UserId, {}, {}, std::nullopt, id});
}

void AsyncCloudService::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    mSource.Report({AnalyticsReport::Kind::Screen, screenName, {}, std::nullopt, screenClass});
}

}  // namespace engine
