#include "platform/fakes/FakeCloudService.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "decimal/Decimal.h"

namespace engine {
namespace {
const DependencyStatus kAllStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableOther,
};

std::vector<std::string> SplitBar(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

std::string ValueText(const AnalyticsValue& value, std::string& type) {
    if (auto* s = std::get_if<std::string>(&value)) {
        type = "text";
        return *s;
    }
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        type = "int";
        return std::to_string(*i);
    }
    type = "double";
    return decimal::Shortest(std::get<double>(value));
}
}  // namespace

FakeCloudService::FakeCloudService() : mScript({"check", "fetch"}, "cloud") {}

ConfigValue FakeCloudService::ParseValue(const std::string& text) {
    if (text.rfind("text:", 0) == 0) return ConfigValue(text.substr(5));
    if (text == "true") return ConfigValue(true);
    if (text == "false") return ConfigValue(false);
    std::int64_t i = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size()) return ConfigValue(i);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size()) return ConfigValue(d);
    return ConfigValue(text);
}

void FakeCloudService::Configure(const std::string& key, const std::string& value) {
    if (mScript.ConfigureCommon(key, value)) return;
    if (key == "status") {
        for (DependencyStatus s : kAllStatuses) {
            if (value == DependencyStatusName(s)) {
                Status = s;
                return;
            }
        }
        throw std::invalid_argument("status takes Available, UnavailableOther, ... not \"" + value + "\"");
    }
    if (key.rfind("remote.", 0) == 0 && key.size() > 7) {
        ServerValues[key.substr(7)] = ParseValue(value);
    } else if (key == "noremote") {
        ServerValues.erase(value);
    } else if (key.rfind("active.", 0) == 0 && key.size() > 7) {
        ActiveValues[key.substr(7)] = ParseValue(value);
    } else {
        throw std::invalid_argument("the cloud service has no setting \"" + key +
                                    "\" (known: check, fetch, OP.delay, release, status, remote.KEY, noremote, "
                                    "active.KEY)");
    }
}

std::vector<CallRecord> FakeCloudService::Reports() const {
    std::vector<CallRecord> out;
    for (const auto& c : mScript.Calls())
        if (c.Operation == "event" || c.Operation == "user_property" || c.Operation == "user_id" ||
            c.Operation == "screen")
            out.push_back(c);
    return out;
}

void FakeCloudService::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    mScript.Record("check");
    const DependencyStatus status =
        mScript.Outcome("check") == ScriptedOutcome::Ok ? Status : DependencyStatus::UnavailableOther;
    mScript.Deliver("check", [onDone, status] {
        if (onDone) onDone(status);
    });
}

void FakeCloudService::FetchAsync(std::function<void(const FetchTask&)> onDone) {
    mScript.Record("fetch");
    mLastFetchStatus = "Pending";
    FetchTask task;
    const ScriptedOutcome outcome = mScript.Outcome("fetch");
    if (outcome == ScriptedOutcome::Fail) {
        task.IsFaulted = true;
        task.InnerExceptionMessages = SplitBar(mScript.FailureMessage("fetch"));
    } else if (outcome == ScriptedOutcome::Cancel) {
        task.IsCanceled = true;
    }
    mScript.Deliver("fetch", [this, onDone, task] {
        if (!task.IsFaulted && !task.IsCanceled) {
            FetchedValues = ServerValues;
            mFreshFetch = true;
            mLastFetchStatus = "Success";
        } else {
            mLastFetchStatus = "Failure";
        }
        if (onDone) onDone(task);
    });
}

void FakeCloudService::ActivateFetched() {
    mScript.Record("activate");
    if (!mFreshFetch) return;  // nothing new: the active set stays
    ActiveValues = FetchedValues;
    mFreshFetch = false;
}

ConfigValue FakeCloudService::GetValue(const std::string& key) const {
    auto it = ActiveValues.find(key);
    return it == ActiveValues.end() ? ConfigValue() : it->second;
}

void FakeCloudService::LogEvent(const std::string& name) { mScript.Record("event", {{"name", name}}); }

void FakeCloudService::LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) {
    std::string type;
    const std::string text = ValueText(value, type);
    mScript.Record("event", {{"name", name}, {"parameter", parameter}, {"value", text}, {"type", type}});
}

void FakeCloudService::SetUserProperty(const std::string& name, const std::string& value) {
    mScript.Record("user_property", {{"name", name}, {"value", value}});
}

void FakeCloudService::SetUserId(const std::string& id) { mScript.Record("user_id", {{"id", id}}); }

void FakeCloudService::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    mScript.Record("screen", {{"name", screenName}, {"class", screenClass}});
}

}  // namespace engine
