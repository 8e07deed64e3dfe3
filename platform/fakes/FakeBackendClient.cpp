#include "platform/fakes/FakeBackendClient.h"

#include <algorithm>
#include <stdexcept>

#include "contract/Wire.h"

namespace engine {
namespace {
std::string Spaces(std::string s) {
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
    return out;
}
}  // namespace

FakeBackendClient::FakeBackendClient()
    : mScript({"login", "profile", "update_name", "update_data", "get_data", "get_stats", "update_stats", "leaderboard",
               "around", "validate", "timed_start", "timed_record"},
              "backend") {}

std::vector<LeaderboardEntry> FakeBackendClient::ParseEntries(const std::string& text) {
    std::vector<LeaderboardEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const size_t a = item.find(':');
        const size_t b = a == std::string::npos ? a : item.find(':', a + 1);
        if (b == std::string::npos)
            throw std::invalid_argument("a leaderboard row is POSITION:SCORE:NAME[:ID], not \"" + item + "\"");
        const size_t c = item.find(':', b + 1);
        LeaderboardEntry e;
        e.Position = ParseScriptInt("position", item.substr(0, a));
        e.Value = ParseScriptInt("score", item.substr(a + 1, b - a - 1));
        e.DisplayName = item.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        e.PlayerId = c == std::string::npos ? "P" + std::to_string(e.Position) : item.substr(c + 1);
        entries.push_back(e);
    }
    return entries;
}

void FakeBackendClient::Configure(const std::string& key, const std::string& value) {
    if (mScript.ConfigureCommon(key, value)) return;
    auto prefixed = [&key](const char* prefix, std::string& rest) {
        const std::string p(prefix);
        if (key.rfind(p, 0) != 0) return false;
        rest = Spaces(key.substr(p.size()));
        return !rest.empty();
    };
    std::string name;
    if (key.size() > 5 && key.ends_with(".code")) {
        const std::string op = key.substr(0, key.size() - 5);
        const auto& ops = mScript.Operations();
        if (std::find(ops.begin(), ops.end(), op) == ops.end())
            throw std::invalid_argument("the backend service has no operation \"" + op + "\"");
        const server::ErrorCode code = server::wire::CodeFromName(value);
        if (code == server::ErrorCode::Internal && value != "internal")
            throw std::invalid_argument(key + " takes an error code such as unavailable or rate_limited, not \"" +
                                        value + "\"");
        mFailureCodes[op] = code;
    } else if (key == "player_id") {
        PlayerId = value;
    } else if (key == "newly_created") {
        if (value != "auto" && value != "true" && value != "false")
            throw std::invalid_argument("newly_created takes auto, true or false, not \"" + value + "\"");
        NewlyCreated = value;
    } else if (key == "profile_name") {
        ProfileName = value;
    } else if (key == "name_result") {
        NameResult = value;
    } else if (key == "new_custom_id") {
        NewCustomId = value;
    } else if (prefixed("data.", name)) {
        UserData[name] = value;
    } else if (key == "nodata") {
        UserData.erase(Spaces(value));
    } else if (key == "clear" && value == "data") {
        UserData.clear();
    } else if (prefixed("stat.", name)) {
        Statistics[name] = ParseScriptInt(key, value);
    } else if (key == "nostat") {
        Statistics.erase(Spaces(value));
    } else if (key == "stat_rule") {
        if (value != "max" && value != "last")
            throw std::invalid_argument("stat_rule takes max or last, not \"" + value + "\"");
        KeepHighestStatistic = value == "max";
    } else if (prefixed("board.", name)) {
        Boards[name] = ParseEntries(value);
    } else if (prefixed("around.", name)) {
        Around[name] = ParseEntries(value);
    } else {
        throw std::invalid_argument(
            "the backend service has no setting \"" + key +
            "\" (known: OP=ok|fail[:MESSAGE], OP.delay=N|hold, release=OP|all, player_id, newly_created, "
            "OP.code=CODE, profile_name, name_result, new_custom_id, data.KEY, nodata, stat.NAME, nostat, stat_rule, "
            "board.NAME, around.NAME)");
    }
}

template <class T, class Make>
void FakeBackendClient::Answer(const std::string& op, BackendCallback<T> onResult, BackendErrorCallback onError,
                               Make make) {
    if (mScript.Outcome(op) != ScriptedOutcome::Ok) {
        mScript.Deliver(op, [onError, error = BackendError{mScript.FailureMessage(op), FailureCode(op)}] {
            if (onError) onError(error);
        });
        return;
    }
    mScript.Deliver(op, [onResult, make]() mutable {
        if (onResult) onResult(make());
    });
}

void FakeBackendClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                          BackendCallback<LoginResult> onResult, BackendErrorCallback onError) {
    // The identifier is recorded only as present or not: records may be printed.
    mScript.Record("login", {{"TitleId", request.TitleId},
                             {"CreateAccount", request.CreateAccount ? "true" : "false"},
                             {"CustomIdGiven", request.CustomId.empty() ? "false" : "true"}});
    LastCustomId = request.CustomId;
    if (mScript.Outcome("login") != ScriptedOutcome::Ok) {
        Answer<LoginResult>("login", onResult, onError, [] { return LoginResult{}; });
        return;
    }
    bool created = !mKnownIds.contains(request.CustomId);
    if (NewlyCreated != "auto") created = NewlyCreated == "true";
    mKnownIds.insert(request.CustomId);
    mLoggedIn = true;
    Answer<LoginResult>("login", onResult, onError,
                        [id = PlayerId, created, given = NewCustomId] { return LoginResult{id, created, {}, given}; });
}

void FakeBackendClient::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                         BackendCallback<PlayerProfile> onResult, BackendErrorCallback onError) {
    mScript.Record("profile", {{"PlayerId", request.PlayerId}});
    Answer<PlayerProfile>("profile", onResult, onError, [this, id = request.PlayerId] {
        return PlayerProfile{id, ProfileName};
    });
}

void FakeBackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                                   BackendCallback<UpdateDisplayNameResult> onResult,
                                                   BackendErrorCallback onError) {
    mScript.Record("update_name", {{"DisplayName", request.DisplayName}});
    if (!mLoggedIn && mScript.Outcome("update_name") == ScriptedOutcome::Ok) {
        mScript.Deliver("update_name", [onError] {
            if (onError) onError(BackendError{"Not logged in"});
        });
        return;
    }
    const std::string stored = NameResult.empty() ? request.DisplayName : NameResult;
    if (mScript.Outcome("update_name") == ScriptedOutcome::Ok) ProfileName = stored;
    Answer<UpdateDisplayNameResult>("update_name", onResult, onError,
                                    [stored] { return UpdateDisplayNameResult{stored}; });
}

void FakeBackendClient::UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                       BackendErrorCallback onError) {
    std::map<std::string, std::string> fields;
    for (const auto& [k, v] : request.Data) fields["Data." + k] = v;
    mScript.Record("update_data", fields);
    if (mScript.Outcome("update_data") == ScriptedOutcome::Ok)
        for (const auto& [k, v] : request.Data) UserData[k] = v;
    Answer<EmptyResult>("update_data", onResult, onError, [] { return EmptyResult{}; });
}

void FakeBackendClient::GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                                    BackendErrorCallback onError) {
    mScript.Record("get_data", {{"Keys", Join(request.Keys)}});
    Answer<GetUserDataResult>("get_data", onResult, onError, [this, keys = request.Keys] {
        GetUserDataResult result;
        for (const auto& k : keys)
            if (auto it = UserData.find(k); it != UserData.end()) result.Data[k] = it->second;
        return result;
    });
}

void FakeBackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                            BackendCallback<GetPlayerStatisticsResult> onResult,
                                            BackendErrorCallback onError) {
    mScript.Record("get_stats", {{"StatisticNames", Join(request.Names)}});
    Answer<GetPlayerStatisticsResult>("get_stats", onResult, onError, [this, names = request.Names] {
        GetPlayerStatisticsResult result;
        for (const auto& n : names)
            if (auto it = Statistics.find(n); it != Statistics.end()) result.Statistics.push_back({n, it->second});
        return result;
    });
}

void FakeBackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                               BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) {
    std::map<std::string, std::string> fields;
    for (const auto& s : request.Statistics) fields[s.Name] = std::to_string(s.Value);
    mScript.Record("update_stats", fields);
    if (mScript.Outcome("update_stats") == ScriptedOutcome::Ok) {
        for (const auto& s : request.Statistics) {
            auto [it, added] = Statistics.try_emplace(s.Name, s.Value);
            if (!added) it->second = KeepHighestStatistic ? std::max(it->second, s.Value) : s.Value;
        }
    }
    Answer<EmptyResult>("update_stats", onResult, onError, [] { return EmptyResult{}; });
}

void FakeBackendClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                       BackendCallback<GetLeaderboardResult> onResult, BackendErrorCallback onError) {
    mScript.Record("leaderboard", {{"StatisticName", request.StatisticName},
                                   {"StartPosition", std::to_string(request.StartPosition)},
                                   {"MaxResultsCount", std::to_string(request.MaxResultsCount)}});
    Answer<GetLeaderboardResult>("leaderboard", onResult, onError, [this, request] {
        GetLeaderboardResult result;
        for (const auto& e : Boards[request.StatisticName]) {
            if (e.Position < request.StartPosition) continue;
            if (static_cast<int>(result.Rows.size()) >= request.MaxResultsCount) break;
            result.Rows.push_back(e);
        }
        return result;
    });
}

void FakeBackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                   BackendCallback<GetLeaderboardResult> onResult,
                                                   BackendErrorCallback onError) {
    mScript.Record("around", {{"StatisticName", request.StatisticName},
                              {"MaxResultsCount", std::to_string(request.MaxResultsCount)}});
    Answer<GetLeaderboardResult>("around", onResult, onError, [this, request] {
        GetLeaderboardResult result;
        for (const auto& e : Around[request.StatisticName]) {
            if (static_cast<int>(result.Rows.size()) >= request.MaxResultsCount) break;
            result.Rows.push_back(e);
        }
        return result;
    });
}

void FakeBackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                   BackendCallback<EmptyResult> onResult,
                                                   BackendErrorCallback onError) {
    // Receipts are recorded by size only: they are not to be printed.
    mScript.Record("validate", {{"CurrencyCode", request.CurrencyCode},
                                {"PurchasePrice", std::to_string(request.PurchasePrice)},
                                {"ReceiptLength", std::to_string(request.ReceiptJson.size())},
                                {"SignatureLength", std::to_string(request.Signature.size())}});
    Answer<EmptyResult>("validate", onResult, onError, [] { return EmptyResult{}; });
}

void FakeBackendClient::StartTimedGame(const StartTimedGameRequest& request, BackendCallback<TimedGameStart> onResult,
                                       BackendErrorCallback onError) {
    mScript.Record("timed_start", {{"Board", request.Board}});
    const std::string id = "FAKEGAME" + std::to_string(mTimedGames.size() + 1);
    const std::uint32_t seed = TimedSeed++;
    if (mScript.Outcome("timed_start") == ScriptedOutcome::Ok) mTimedGames[id] = {request.Board, seed, false};
    const int seconds = request.Board == "Top 10 minutes" ? 600 : 180;
    Answer<TimedGameStart>("timed_start", onResult, onError, [id, seconds, seed] {
        return TimedGameStart{id, seconds, seed};
    });
}

void FakeBackendClient::SendTimedGameRecord(const TimedGameRecord& record, BackendCallback<TimedGameResult> onResult,
                                            BackendErrorCallback onError) {
    mScript.Record("timed_record", {{"GameId", record.GameId}, {"Hands", std::to_string(record.Hands.size())}});
    const auto game = mTimedGames.find(record.GameId);
    if (mScript.Outcome("timed_record") == ScriptedOutcome::Ok && (game == mTimedGames.end() || game->second.Taken)) {
        const BackendError error{game == mTimedGames.end() ? "No timed game has this identifier"
                                                           : "This game's record was taken already",
                                 game == mTimedGames.end() ? server::ErrorCode::NotFound
                                                           : server::ErrorCode::AlreadyRecorded};
        mScript.Deliver("timed_record", [onError, error] {
            if (onError) onError(error);
        });
        return;
    }
    TimedGameResult result;
    if (mScript.Outcome("timed_record") == ScriptedOutcome::Ok) {
        game->second.Taken = true;
        const auto hands = static_cast<int>(record.Hands.size());
        result = ReplayTimed ? ReplayTimed(game->second.Seed, record.Hands) : TimedGameResult{hands, 0, hands, 0};
        auto [it, added] = Statistics.try_emplace(game->second.Board, result.Score);
        if (!added) it->second = std::max(it->second, result.Score);
        result.Best = it->second;
    }
    Answer<TimedGameResult>("timed_record", onResult, onError, [result] { return result; });
}

}  // namespace engine
