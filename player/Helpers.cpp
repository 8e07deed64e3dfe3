#include "player/Helpers.h"

#include <exception>
#include <string>

#include "contract/RemoteValues.h"
#include "platform/CloudService.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "player/Encodings.h"
#include "player/MyRemoteConfig.h"

namespace {
using engine::ConfigValue;
using engine::Log;

// Applies the keys in order; the first value that cannot be read (or a promotion
// that is not whole) ends it there, and the key is logged so that a file missing
// a key does not fail unnoticed.
void ApplyFetchedValues(const engine::CloudService& cloud) {
    for (const auto& spec : server::RemoteValueCatalogue()) {
        const ConfigValue value = cloud.GetValue(spec.Key);
        try {
            MyRemoteConfig::Apply(spec.Key, value);
        } catch (const std::exception& e) {
            const std::string why = value.HasValue() ? e.what() : "no value";
            Log::Warning(std::string("PLIM: Remote config stopped at key \"") + spec.Key + "\" (" + why +
                         "); the keys after it keep their values");
            return;
        }
    }
}
}  // namespace

void Helpers::FetchRemoteConfig() {
    Log::Info("PLIM: About to fetch remote config");
    if (!engine::Services::HasCloud()) return;
    // The lambda captures nothing, so it does not matter how long after this function's return it
    // runs; it looks the cloud service up again for itself.
    engine::Services::Cloud().FetchAsync([](const engine::FetchTask& task) {
        Log::Info(std::string("PLIM: Finished fetching remote config. Canceled: ") +
                  Encodings::FormatBool(task.IsCanceled) + " Faulted: " + Encodings::FormatBool(task.IsFaulted));
        if (task.IsFaulted)
            for (const auto& message : task.InnerExceptionMessages) Log::Info("PLIM: Exception: " + message);
        engine::CloudService& cloud = engine::Services::Cloud();
        Log::Info(cloud.LastFetchStatus());
        // Activation has to come first: ApplyFetchedValues reads through GetValue, and the fetched
        // set must be in force by then.
        cloud.ActivateFetched();
        ApplyFetchedValues(cloud);
    });
}
