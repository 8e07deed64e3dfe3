/*
 * Keeps remote values in two sets, one fetched and one active, and forwards analytics to the
 * source. A fetch reads the source through mCalls and its answer fills the fetched set;
 * ActivateFetched copies that over the active set, the one GetValue reads. Reports skip mCalls and
 * go to the source on the calling thread.
 */
#include "platform/services/AsyncCloudService.h"


namespace engine {

AsyncCloudService::AsyncCloudService(CloudSource& source) : mSource(source) {}

AsyncCloudService::AsyncCloudService(CloudSource& source, Delivery deliver)
    : mSource(source), mCalls(std::move(deliver)) {}

// The fetch job uses mSource through `this`, so it has to end before the members go.
AsyncCloudService::~AsyncCloudService() { mCalls.Stop(); }

void AsyncCloudService::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    // The check itself runs on the caller's thread; just its answer is deferred.
    const DependencyStatus status = mSource.Check();
    mCalls.Answer("check", [onDone = std::move(onDone), status] {
        if (onDone) onDone(status);
    });
}

void AsyncCloudService::FetchAsync(std::function<void(const FetchTask&)> onDone) {
    mSets->LastFetchStatus = "Pending";
    // The answer holds the shared sets and not `this`, so it can still run after the service is
    // gone.
    mCalls.Run("fetch", "cloud fetch", [this, sets = mSets, onDone = std::move(onDone)](auto answer) {
        const CloudSource::Fetched fetched = mSource.Fetch();
        // The fetched set changes on the main thread, when the game hears of the end.
        answer([sets, onDone, fetched] {
            // A failed fetch leaves Fetched and FreshFetch alone, so an earlier success not yet
            // activated can still be activated.
            if (!fetched.Task.IsFaulted && !fetched.Task.IsCanceled) {
                sets->Fetched = fetched.Values;
                sets->FreshFetch = true;
                sets->LastFetchStatus = "Success";
            } else {
                sets->LastFetchStatus = "Failure";
            }
            if (onDone) onDone(fetched.Task);
        });
    });
}

void AsyncCloudService::ActivateFetched() {
    if (!mSets->FreshFetch) return;  // nothing new: the active set stays
    mSets->Active = mSets->Fetched;
    mSets->FreshFetch = false;
}

ConfigValue AsyncCloudService::GetValue(const std::string& key) const {
    auto it = mSets->Active.find(key);
    // An unknown key gives a default-made ConfigValue, not an error.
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
