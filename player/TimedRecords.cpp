/*
 * Keeps finished timed games as one JSON list in local storage and sends them until an answer
 * settles them. Keep and Drop read the list through All, change it and write it back whole with
 * Store. SendKept marks each game in a shared set of ids while its answer is awaited, and the
 * answer clears the mark before the record is dropped or left for a later send.
 */
#include "player/TimedRecords.h"

#include <memory>
#include <set>

#include "contract/Wire.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "player/GameState.h"

namespace {
// Held in memory, not in storage, so after a restart a kept record counts as unsent and goes out
// again.
std::set<std::string> gInFlight;

void Store(const std::vector<TimedRecords::Kept>& all) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& k : all)
        list.push_back({{"game_id", k.Record.GameId},
                        {"board", k.Board},
                        {"score", k.LocalScore},
                        {"record", server::wire::ToJson(k.Record)}});
    engine::LocalStorage::Current().SetString(TimedRecords::kStorageKey, list.dump());
    engine::LocalStorage::Current().Flush();
}
}  // namespace

std::vector<TimedRecords::Kept> TimedRecords::All() {
    std::vector<Kept> out;
    auto& storage = engine::LocalStorage::Current();
    if (!storage.HasKey(kStorageKey)) return out;
    // Parsing with exceptions off yields a discarded value for damaged text, which then fails the
    // array test.
    const auto list = nlohmann::json::parse(storage.GetString(kStorageKey), nullptr, false);
    if (!list.is_array()) {
        engine::Log::Warning("PLIM: The kept timed game records cannot be read; they are dropped");
        return out;
    }
    for (const auto& item : list) {
        // One unusable entry is skipped without losing its neighbours; it leaves storage at the
        // next Store.
        if (!item.is_object() || !item.contains("record")) continue;
        auto record = server::wire::ReadTimedGameRecord(item["record"]);
        if (!record || !item.value("game_id", nlohmann::json()).is_string()) continue;
        Kept k{std::move(record.Value()), item.value("board", ""), item.value("score", 0)};
        k.Record.GameId = item["game_id"].get<std::string>();
        out.push_back(std::move(k));
    }
    return out;
}

void TimedRecords::Keep(const Kept& kept) {
    auto all = All();
    // Keeping the same game again replaces its earlier entry.
    std::erase_if(all, [&](const Kept& k) { return k.Record.GameId == kept.Record.GameId; });
    all.push_back(kept);
    Store(all);
}

void TimedRecords::Drop(const std::string& gameId) {
    auto all = All();
    const auto before = all.size();
    std::erase_if(all, [&](const Kept& k) { return k.Record.GameId == gameId; });
    if (all.size() != before) Store(all);
}

bool TimedRecords::IsFinal(const engine::BackendError& error) {
    using server::ErrorCode;
    switch (error.Code) {
        case ErrorCode::InvalidRequest:
        case ErrorCode::NotFound:
        case ErrorCode::AlreadyRecorded:
        case ErrorCode::RecordTooFast:
        case ErrorCode::RecordOutsideWindow:
        case ErrorCode::RecordExpired:
        case ErrorCode::NotYourGame:
        case ErrorCode::RankedBoard: return true;
        // Any code not listed above leaves the record for another try.
        default: return false;
    }
}

bool TimedRecords::InFlight(const std::string& gameId) { return gInFlight.contains(gameId); }

void TimedRecords::SendKept(Outcome onOutcome) {
    if (!GameState::mVaultryEngine) return;
    // The loop walks a copy, so a Drop from an answer cannot disturb it.
    for (const Kept& kept : All()) {
        const std::string id = kept.Record.GameId;
        if (!gInFlight.insert(id).second) continue;
        GameState::mVaultryEngine->SendTimedGameRecord(
            kept.Record, [id, onOutcome](const std::optional<engine::TimedGameResult>& result,
                                         const engine::BackendError& error) {
                // Cleared before the outcome is told, so a handler that asks InFlight or calls
                // SendKept sees this game as free.
                gInFlight.erase(id);
                if (result || IsFinal(error)) Drop(id);
                if (onOutcome) onOutcome(id, result, error);
            });
    }
}
