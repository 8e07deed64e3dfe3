/*
 * Answers the game's cloud calls from a script and writes each one to mScript. Configure fills
 * Status and ServerValues or sets an outcome in mScript; the base CloudService then reaches Check,
 * Fetch and Report through the CloudSource interface. Those three finish at once, and the answer
 * goes back through the delivery callback given to the constructor, so timing is mScript's alone.
 * Settings must be made before the call they are meant to affect, because Check and Fetch read
 * them at the moment they run.
 */
#include "platform/fakes/FakeCloudService.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "decimal/Decimal.h"

namespace engine {
namespace {
// Configure compares a status text with these, so a status left out of the table can't be set from
// a script.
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

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part, so a
// failed fetch has at least one message.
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

// The type goes out beside the text because the text alone can't tell the integer 3 from the
// string "3".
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

// CloudSource is the first base, so it exists before CloudService gets the reference to it.
// mScript is built after both bases, so the callback must not run while they are being
// constructed.
FakeCloudService::FakeCloudService()
    : CloudService(static_cast<CloudSource&>(*this),
                        [this](const char* name, std::function<void()> answer) {
                            mScript.Deliver(name, std::move(answer));
                        }),
      mScript({"check", "fetch"}, "cloud") {}

// The order decides the type. The "text:" prefix comes first so that "text:true" stays a text.
// "12" is an integer; "1.5" stops the integer parse at the point and becomes a double, as does a
// whole number too large for 64 bits. What remains, the empty text included, is a text.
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
    // Both prefixes are 7 characters long; the size test refuses a key with nothing after the
    // point.
    if (key.rfind("remote.", 0) == 0 && key.size() > 7) {
        ServerValues[key.substr(7)] = ParseValue(value);
    } else if (key == "noremote") {
        ServerValues.erase(value);
    } else if (key.rfind("active.", 0) == 0 && key.size() > 7) {
        SetActive(key.substr(7), ParseValue(value));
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

DependencyStatus FakeCloudService::Check() {
    mScript.Record("check");
    // A scripted failure or cancel overrides Status.
    return mScript.Outcome("check") == ScriptedOutcome::Ok ? Status : DependencyStatus::UnavailableOther;
}

CloudSource::Fetched FakeCloudService::Fetch() {
    mScript.Record("fetch");
    Fetched fetched;
    const ScriptedOutcome outcome = mScript.Outcome("fetch");
    if (outcome == ScriptedOutcome::Fail) {
        fetched.Task.IsFaulted = true;
        // "fail:a|b" gives the task two inner messages, "a" and "b".
        fetched.Task.InnerExceptionMessages = SplitBar(mScript.FailureMessage("fetch"));
    } else if (outcome == ScriptedOutcome::Cancel) {
        fetched.Task.IsCanceled = true;
    } else {
        // A copy, so later changes to ServerValues don't reach a fetch already answered.
        fetched.Values = ServerValues;
    }
    return fetched;
}

void FakeCloudService::ActivateFetched() {
    mScript.Record("activate");
    CloudService::ActivateFetched();
}

// The operation names used here must match those Reports() filters by, or a report would be
// missing from its list.
void FakeCloudService::Report(const AnalyticsReport& r) {
    switch (r.What) {
        case AnalyticsReport::Kind::Event:
            if (r.Value) {
                std::string type;
                const std::string text = ValueText(*r.Value, type);
                mScript.Record("event", {{"name", r.Name}, {"parameter", r.Parameter}, {"value", text}, {"type", type}});
            } else {
                mScript.Record("event", {{"name", r.Name}});
            }
            break;
        case AnalyticsReport::Kind::UserProperty:
            mScript.Record("user_property", {{"name", r.Name}, {"value", r.Text}});
            break;
        case AnalyticsReport::Kind::UserId: mScript.Record("user_id", {{"id", r.Text}}); break;
        case AnalyticsReport::Kind::Screen: mScript.Record("screen", {{"name", r.Name}, {"class", r.Text}}); break;
    }
}

}  // namespace engine
