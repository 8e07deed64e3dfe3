/*
 * Passes remote values from a source to the game in two steps and forwards analytics reports. The
 * answer to FetchAsync fills the Fetched map, ActivateFetched copies that to Active, and GetValue
 * reads Active alone. Check and fetch answers travel through mCalls, while reports go straight to
 * the source. The typed reads of ConfigValue convert the kind held or throw ConfigReadError.
 */
#include "platform/CloudService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "decimal/Decimal.h"

namespace engine {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a number outside the enum; the switch has no default.
    return "UnavailableOther";
}

namespace {
std::string Trim(const std::string& s) {
    auto b = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
    // base() gives the position just after the last non-space. For a text of spaces only, b is the
    // end and e the beginning, so the result is empty.
    auto e = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

[[noreturn]] void Fail(const char* kind) {
    throw ConfigReadError(std::string("remote value cannot be read as ") + kind);
}
}  // namespace

// A held bool is not taken as a number and fails like an undefined value.
double ConfigValue::DoubleValue() const {
    if (!mRaw) Fail("a double");
    if (auto* d = std::get_if<double>(&*mRaw)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&*mRaw)) return static_cast<double>(*i);
    if (auto* s = std::get_if<std::string>(&*mRaw)) {
        const std::string t = Trim(*s);
        // strtod would stop where it began, which is also the end of an empty text, and the check
        // below would let 0 through.
        if (t.empty()) Fail("a double");
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        // "12abc" stops short of the end, while "inf", "nan" and the overflowing "1e999" parse
        // whole but are not finite; all of them fail.
        if (end != t.c_str() + t.size() || !std::isfinite(v)) Fail("a double");
        return v;
    }
    Fail("a double");
}

// Accepts a bool or the words true and false in any letter case, with spaces around them; 1 and 0
// fail, as numbers and as text.
bool ConfigValue::BooleanValue() const {
    if (!mRaw) Fail("a boolean");
    if (auto* b = std::get_if<bool>(&*mRaw)) return *b;
    if (auto* s = std::get_if<std::string>(&*mRaw)) {
        const std::string t = Lower(Trim(*s));
        if (t == "true") return true;
        if (t == "false") return false;
    }
    Fail("a boolean");
}

std::int64_t ConfigValue::LongValue() const {
    if (!mRaw) Fail("an integer");
    if (auto* i = std::get_if<std::int64_t>(&*mRaw)) return *i;
    if (auto* d = std::get_if<double>(&*mRaw)) {
        // 3.0 reads as 3 and 3.5 fails. The bound lies just under 2^63, beyond which the cast
        // would be undefined.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
        Fail("an integer");
    }
    if (auto* s = std::get_if<std::string>(&*mRaw)) {
        const std::string t = Trim(*s);
        std::int64_t v = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // "12.0" stops at the point and fails; a number too large for 64 bits sets ec and fails
        // too.
        if (ec == std::errc() && ptr == t.data() + t.size() && !t.empty()) return v;
    }
    Fail("an integer");
}

// Each kind held has a text form, so only an undefined value fails. Texts come back untrimmed.
std::string ConfigValue::StringValue() const {
    if (!mRaw) Fail("a text");
    if (auto* s = std::get_if<std::string>(&*mRaw)) return *s;
    if (auto* b = std::get_if<bool>(&*mRaw)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&*mRaw)) return std::to_string(*i);
    return decimal::Shortest(std::get<double>(*mRaw));
}

CloudService::CloudService(CloudSource& source) : mSource(source) {}

CloudService::CloudService(CloudSource& source, Delivery deliver)
    : mSource(source), mCalls(std::move(deliver)) {}

// The fetch job uses this object and its source, so the worker has to end before the members go.
CloudService::~CloudService() { mCalls.Stop(); }

void CloudService::CheckDependencies(std::function<void(DependencyStatus)> onDone) {
    // The source is asked here, on the caller's thread; only the answer is put off.
    const DependencyStatus status = mSource.Check();
    mCalls.Answer("check", [onDone = std::move(onDone), status] {
        if (onDone) onDone(status);
    });
}

void CloudService::FetchAsync(std::function<void(const FetchTask&)> onDone) {
    mSets->LastFetchStatus = "Pending";
    // The job uses this, but the answer holds its own share of the sets, so it can still run after
    // the service is gone.
    mCalls.Run("fetch", "cloud fetch", [this, sets = mSets, onDone = std::move(onDone)](auto answer) {
        const CloudSource::Fetched fetched = mSource.Fetch();
        // The fetched set changes on the main thread, when the game hears of the end.
        answer([sets, onDone, fetched] {
            if (!fetched.Task.IsFaulted && !fetched.Task.IsCanceled) {
                // Replaces the whole map, so a key missing from this fetch is also gone after
                // activation.
                sets->Fetched = fetched.Values;
                sets->FreshFetch = true;
                sets->LastFetchStatus = "Success";
            } else {
                // Fetched and FreshFetch stay as they were: an earlier success not yet activated
                // can still be activated.
                sets->LastFetchStatus = "Failure";
            }
            // Called last, so the callback can call ActivateFetched and get the new values.
            if (onDone) onDone(fetched.Task);
        });
    });
}

void CloudService::ActivateFetched() {
    if (!mSets->FreshFetch) return;  // nothing new: the active set stays
    // Keys absent from the fetch leave the active set, those put there by SetActive included.
    mSets->Active = mSets->Fetched;
    mSets->FreshFetch = false;
}

ConfigValue CloudService::GetValue(const std::string& key) const {
    auto it = mSets->Active.find(key);
    return it == mSets->Active.end() ? ConfigValue() : it->second;
}

void CloudService::LogEvent(const std::string& name) {
    mSource.Report({AnalyticsReport::Kind::Event, name, {}, std::nullopt, {}});
}

void CloudService::LogEvent(const std::string& name, const std::string& parameter, const AnalyticsValue& value) {
    mSource.Report({AnalyticsReport::Kind::Event, name, parameter, value, {}});
}

void CloudService::SetUserProperty(const std::string& name, const std::string& value) {
    mSource.Report({AnalyticsReport::Kind::UserProperty, name, {}, std::nullopt, value});
}

void CloudService::SetUserId(const std::string& id) {
    mSource.Report({AnalyticsReport::Kind::UserId, {}, {}, std::nullopt, id});
}

void CloudService::SetCurrentScreen(const std::string& screenName, const std::string& screenClass) {
    mSource.Report({AnalyticsReport::Kind::Screen, screenName, {}, std::nullopt, screenClass});
}

}  // namespace engine
