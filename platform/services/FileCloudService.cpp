/*
 * Serves remote values from one local file and appends analytics reports to another. Fetch reads
 * the whole file and lets ParseRemoteValues turn it into typed values; anything thrown on the way
 * becomes a faulted task instead of leaving Fetch. Report turns each kind of report into one JSON
 * line and hands it to Append, whose mutex is the only lock here. The base class gets this object
 * as its source and a function that posts answers to the main thread.
 */
#include "platform/services/FileCloudService.h"

#include "platform/TextLimits.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

namespace engine {
namespace {
using nlohmann::json;

std::string Timestamp() { return FormatSortable(Clock::Now()); }

// Keeps the value's own type, so a number is written as a JSON number and not as text. After the
// two checks only double is expected; std::get would throw for another alternative.
json ToJson(const AnalyticsValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
    return std::get<double>(value);
}
}  // namespace

FileCloudService::FileCloudService()
    : FileCloudService(Paths::DataFolder() / "remote-config.json", Paths::DataFolder() / "analytics.jsonl") {}

// CloudSource stands before CloudService in the base list and is therefore already constructed
// when its reference is passed on. The file paths are set only after both bases, so the
// CloudService constructor must not cause a Fetch or Report.
FileCloudService::FileCloudService(std::filesystem::path remoteConfigFile, std::filesystem::path analyticsFile)
    : CloudService(static_cast<CloudSource&>(*this),
                        [](const char*, std::function<void()> answer) { MainThread::Post(std::move(answer)); }),
      mRemoteConfigFile(std::move(remoteConfigFile)),
      mAnalyticsFile(std::move(analyticsFile)) {}

std::map<std::string, ConfigValue> FileCloudService::ParseRemoteValues(const std::string& text) {
    std::map<std::string, ConfigValue> values;
    // A few dozen keys: a megabyte or a deep nest is no file of remote values.
    if (const std::string beyond = JsonBeyondLimits(text, 1u << 20, 8); !beyond.empty())
        throw std::runtime_error("the file is " + beyond);
    const json doc = json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the file does not hold a JSON object");
    // The order of the checks matters, because is_number_integer is also true for unsigned
    // numbers. 9223372036854775808, one above INT64_MAX, must be caught by the unsigned branch and
    // becomes a double; 7 falls through to the signed integer branch, and 7.5 to the last number
    // branch.
    for (const auto& [key, v] : doc.items()) {
        if (v.is_boolean()) {
            values[key] = ConfigValue(v.get<bool>());
        } else if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            // Beyond a 64-bit signed integer: kept as the number it is, not wrapped.
            values[key] = ConfigValue(v.get<double>());
        } else if (v.is_number_integer()) {
            values[key] = ConfigValue(v.get<std::int64_t>());
        } else if (v.is_number()) {
            values[key] = ConfigValue(v.get<double>());
        } else if (v.is_string()) {
            values[key] = ConfigValue(v.get<std::string>());
        }
        // null, arrays and objects: no value for the key
    }
    return values;
}

CloudSource::Fetched FileCloudService::Fetch() {
    Fetched fetched;
    std::error_code ec;
    // A failed look at the path counts as an absent file: the result is empty and not faulted. A
    // file that exists but cannot be opened gives an empty text, which does not parse, and so
    // faults the fetch.
    if (std::filesystem::exists(mRemoteConfigFile, ec)) {
        try {
            std::ifstream in(mRemoteConfigFile, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            fetched.Values = ParseRemoteValues(text.str());
        } catch (const std::exception& e) {
            fetched.Task.IsFaulted = true;
            fetched.Task.InnerExceptionMessages.push_back("Cannot read " + mRemoteConfigFile.string() + ": " +
                                                          e.what());
        }
    }
    return fetched;
}

void FileCloudService::Append(const std::string& jsonLine) {
    // Held from opening to flushing, so lines reported by two threads cannot mix. A line that
    // fails to be written is logged and not tried again.
    std::lock_guard lock(mAppendMutex);
    std::ofstream out(mAnalyticsFile, std::ios::app);
    out << jsonLine << '\n';
    out.flush();
    if (!out) Log::Error("Cannot write analytics to " + mAnalyticsFile.string());
}

void FileCloudService::Report(const AnalyticsReport& r) {
    switch (r.What) {
        case AnalyticsReport::Kind::Event:
            // The doubled braces make an object with one member: parameter "level" with value 3
            // gives "parameters":{"level":3}. Without a value the "parameters" key is left out
            // altogether.
            if (r.Value)
                Append(json{{"time", Timestamp()},
                            {"kind", "event"},
                            {"name", r.Name},
                            {"parameters", {{r.Parameter, ToJson(*r.Value)}}}}
                           .dump());
            else
                Append(json{{"time", Timestamp()}, {"kind", "event"}, {"name", r.Name}}.dump());
            break;
        case AnalyticsReport::Kind::UserProperty:
            Append(json{{"time", Timestamp()}, {"kind", "user_property"}, {"name", r.Name}, {"value", r.Text}}.dump());
            break;
        case AnalyticsReport::Kind::UserId:
            Append(json{{"time", Timestamp()}, {"kind", "user_id"}, {"id", r.Text}}.dump());
            break;
        case AnalyticsReport::Kind::Screen:
            Append(json{{"time", Timestamp()}, {"kind", "screen"}, {"name", r.Name}, {"class", r.Text}}.dump());
            break;
    }
}

}  // namespace engine
