/*
 * Holds a per-thread flag that forbids waiting, the JSON form of remote value sets, and a test for
 * whether posted statistics would change anything. RemoteValuesText writes each value with its
 * type beside it, and ParseRemoteValueSet reads that text back, refusing the whole set if one
 * entry does not fit. The flag is independent of the rest and touches just the thread that set it.
 */
#include "server/Storage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "server/NoWaiting.h"

namespace server {

namespace {
thread_local bool tNoWaiting = false;
}  // namespace

// The earlier state is kept and put back by the destructor, so an inner scope that ends leaves an
// outer one still in force.
NoWaiting::NoWaiting() : mWas(tNoWaiting) { tNoWaiting = true; }
NoWaiting::~NoWaiting() { tNoWaiting = mWas; }
void NoWaiting::Check() {
    if (tNoWaiting) throw WouldWait{};
}
bool NoWaiting::Active() { return tNoWaiting; }
namespace {

nlohmann::json ToJson(const RemoteScalar& value) {
    if (auto* b = std::get_if<bool>(&value)) return {{"type", "bool"}, {"value", *b}};
    if (auto* i = std::get_if<std::int64_t>(&value)) return {{"type", "integer"}, {"value", *i}};
    if (auto* d = std::get_if<double>(&value)) return {{"type", "double"}, {"value", *d}};
    return {{"type", "string"}, {"value", std::get<std::string>(value)}};
}

std::optional<RemoteScalar> FromJson(const nlohmann::json& item) {
    if (!item.is_object() || !item.contains("type") || !item.contains("value")) return std::nullopt;
    const auto& type = item["type"];
    const auto& value = item["value"];
    if (type == "bool" && value.is_boolean()) return RemoteScalar(value.get<bool>());
    if (type == "integer" && value.is_number_integer()) return RemoteScalar(value.get<std::int64_t>());
    // Whole numbers pass here too: a double stored as 2 reads as 2.0, while an integer stored as
    // 2.5 is refused.
    if (type == "double" && value.is_number()) return RemoteScalar(value.get<double>());
    if (type == "string" && value.is_string()) return RemoteScalar(value.get<std::string>());
    return std::nullopt;
}

}  // namespace

std::string RemoteValuesText(const std::map<std::string, RemoteScalar>& values) {
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [key, value] : values) body[key] = ToJson(value);
    return body.dump();
}

RemoteValueSet ParseRemoteValueSet(std::int64_t version, std::string publishedAt, const std::string& body) {
    RemoteValueSet set;
    set.Version = version;
    set.PublishedAt = std::move(publishedAt);
    // With exceptions off, malformed text yields a discarded value, which is no object and so ends
    // in the same StorageError.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) throw StorageError("remote value set " + std::to_string(version) + " is damaged");
    for (const auto& [key, item] : parsed.items()) {
        auto value = FromJson(item);
        if (!value) throw StorageError("remote value set " + std::to_string(version) + " is damaged");
        set.Values.emplace(key, std::move(*value));
    }
    return set;
}

// A name not yet held counts as a raise, an equal value does not: with 50 held, posting 50 gives
// true and 51 false. An empty post gives true.
bool RaisesNothing(const std::vector<StoredStatistic>& held, const std::vector<StoredStatistic>& posted) {
    return std::all_of(posted.begin(), posted.end(), [&](const StoredStatistic& post) {
        return std::any_of(held.begin(), held.end(),
                           [&](const StoredStatistic& h) { return h.Name == post.Name && h.Value >= post.Value; });
    });
}

}  // namespace server
